// Folder kinds under a temporary HOME and XDG folders: the per-user product
// folders, the bundle's folders, the database kinds of a project, a binary
// database and a component, the create rule, the cache kinds, the
// language's selectors and earlier versions' files.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <unistd.h>

#include "FolderTestSupport.h"
#include "project/V8ZProject.h"
#include "opening/folders/V8ZFolders.h"

using namespace ovak;
using namespace folders_test;

namespace {

// Asks for folders by kind inside a temporary environment and compares the paths as text, with an
// empty string standing for no folder. SetUp describes two databases by hand, a project with a
// data file and a binary database without one, so that the same kind can be seen to start from
// different roots. Many checks depend on their order: a kind is first asked for while its folder
// is missing, then with creation, then again once it exists. TempEnvironment supplies the folders
// and variables and undoes the changes afterwards.
class FolderKindsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Write also makes the parent folders, so Project and Data exist from here on. Settings,
        // Plugins and Trash do not, and the tests rely on that.
        fEnv.Write("Invoices/Project/Invoices.8ZProject", "{}");
        fEnv.Write("Invoices/Data/data.8ZD", "");
        VRefPtr<VFile> projectFile = File(fEnv.Path("Invoices/Project/Invoices.8ZProject"));
        fProject.fProject = AdoptRef(V8ZProject::Create(projectFile.Get(), nullptr));
        ASSERT_TRUE(fProject.fProject);
        fProject.fStructureFile = projectFile;
        fProject.fDataFile = File(fEnv.Path("Invoices/Data/data.8ZD"));
        fProject.fPackageFolder = Folder(fEnv.Path("Invoices"));
        fProject.fResourcesFolder = Folder(fEnv.Path("Invoices/Resources"));
        fProject.fName = VString("Invoices");

        fEnv.Write("Old/Old.8ZB", "");
        // No data file is set for this database, which is what the kinds that start from the data
        // file are tested with.
        fBinary.fStructureFile = File(fEnv.Path("Old/Old.8ZB"));
        fBinary.fPackageFolder = Folder(fEnv.Path("Old"));
        fBinary.fResourcesFolder = Folder(fEnv.Path("Old/Resources"));
        // The name keeps its extension, unlike the project's, and so does the preferences folder
        // named after it.
        fBinary.fName = VString("Old.8ZB");
    }
    std::string Kind(Kind8ZFolder inKind, bool inCreate, const St8ZFolderDatabase* inDatabase)
    {
        return PathOf(Retain8ZFolder(inKind, inCreate, inDatabase));
    }

    TempEnvironment fEnv;
    St8ZFolderDatabase fProject;
    St8ZFolderDatabase fBinary;
};

TEST_F(FolderKindsTest, ProductFoldersFollowXDG)
{
    // This must come before the creating call: the same request succeeds two checks later only
    // because the folder then exists.
    EXPECT_EQ(Kind(eFolder_UserProduct, false, nullptr), "");   // missing and not created
    EXPECT_EQ(Kind(eFolder_UserProduct, true, nullptr), fEnv.Path("config/8Z/"));
    EXPECT_TRUE(fEnv.IsFolder("config/8Z"));
    EXPECT_EQ(Kind(eFolder_UserProduct, false, nullptr), fEnv.Path("config/8Z/"));
    EXPECT_EQ(Kind(eFolder_ClientCacheRoot, true, nullptr), fEnv.Path("cache/8Z/"));
    EXPECT_EQ(Kind(eFolder_ProductSystem4, true, nullptr), fEnv.Path("data/8Z/"));
    EXPECT_EQ(Kind(eFolder_System8Z, false, nullptr), "");   // system folders are never created here
    // The folder "shared" is the first entry the environment puts in XDG_DATA_DIRS, ahead of the
    // real system folder.
    fEnv.MakeFolder("shared/8Z");
    EXPECT_EQ(Kind(eFolder_System8Z, false, nullptr), fEnv.Path("shared/8Z/"));

    // Without XDG_CONFIG_HOME, or with a relative one, the home's .config.
    fEnv.SetEnv("XDG_CONFIG_HOME", "relative/path");
    // A relative value counts as not set, so the result is the same as after removing the
    // variable.
    EXPECT_EQ(Kind(eFolder_UserProduct, true, nullptr), fEnv.Path("home/.config/8Z/"));
    fEnv.UnsetEnv("XDG_CONFIG_HOME");
    EXPECT_EQ(Kind(eFolder_UserProduct, true, nullptr), fEnv.Path("home/.config/8Z/"));
    fEnv.UnsetEnv("HOME");
    // With both XDG_CONFIG_HOME and HOME gone there is nothing to start from, and even a creating
    // call gives no folder.
    EXPECT_EQ(Kind(eFolder_UserProduct, true, nullptr), "");
}

TEST_F(FolderKindsTest, BundleFolders)
{
    // This makes app/Resources as well, which the check without creation needs. The executable is
    // set to app/bin/8z, so "app" is the bundle's folder and the temporary root its parent.
    fEnv.MakeFolder("app/Resources/GraphTemplates");
    EXPECT_EQ(Kind(eFolder_Executable, false, nullptr), fEnv.Path("app/bin/"));
    EXPECT_EQ(Kind(eFolder_ApplicationParent, false, nullptr), fEnv.Root() + "/");
    EXPECT_EQ(Kind(eFolder_ApplicationResources, false, nullptr), fEnv.Path("app/Resources/"));
    EXPECT_EQ(Kind(eFolder_ApplicationPlugins, true, nullptr), fEnv.Path("app/Plugins/"));
    EXPECT_EQ(Kind(eFolder_ClientUpgrade, true, nullptr), fEnv.Path("app/Upgrade8ZClient/"));
    EXPECT_EQ(Kind(eFolder_DTDs, true, nullptr), fEnv.Path("app/Resources/DTD/"));
    // The database's Resources folder has no GraphTemplates: the application's.
    EXPECT_EQ(Kind(eFolder_GraphTemplates, false, &fProject), fEnv.Path("app/Resources/GraphTemplates/"));
    fEnv.MakeFolder("Invoices/Resources/GraphTemplates");
    // Once the database has the folder itself, it goes before the application's, which still
    // exists.
    EXPECT_EQ(Kind(eFolder_GraphTemplates, false, &fProject), fEnv.Path("Invoices/Resources/GraphTemplates/"));
    VString path;
    MakeApplicationPath(path);
    // This path has no slash at its end, unlike the folder paths above.
    EXPECT_EQ(path.ToStdString(), fEnv.Path("app"));
}

TEST_F(FolderKindsTest, DatabaseFoldersOfAProject)
{
    EXPECT_EQ(Kind(eFolder_Package, false, &fProject), fEnv.Path("Invoices/"));
    EXPECT_EQ(Kind(eFolder_Database, false, &fProject), fEnv.Path("Invoices/"));
    // Taken from the place of the data file, not from the package folder. The data settings and
    // mobile apps below follow it too.
    EXPECT_EQ(Kind(eFolder_DataFileFolder, false, &fProject), fEnv.Path("Invoices/Data/"));
    EXPECT_EQ(Kind(eFolder_DatabasePlugins, false, &fProject), "");
    // Both levels are missing at this point, so creation makes Plugins and then Cache inside it.
    EXPECT_EQ(Kind(eFolder_DatabasePluginsCache, true, &fProject), fEnv.Path("Invoices/Plugins/Cache/"));
    EXPECT_EQ(Kind(eFolder_StructureSettings, true, &fProject), fEnv.Path("Invoices/Settings/"));
    EXPECT_EQ(Kind(eFolder_DataSettings, true, &fProject), fEnv.Path("Invoices/Data/Settings/"));
    EXPECT_EQ(Kind(eFolder_MobileApps, true, &fProject), fEnv.Path("Invoices/Data/MobileApps/"));

    // The Trash is made first, then its Methods folder.
    EXPECT_FALSE(fEnv.IsFolder("Invoices/Trash"));
    // Without creation a missing Trash gives no path, and nothing is made on the way.
    EXPECT_EQ(Kind(eFolder_TrashMethods, false, &fProject), "");
    EXPECT_EQ(Kind(eFolder_TrashMethods, true, &fProject), fEnv.Path("Invoices/Trash/Methods/"));

    // Plug-in cache of a local project: <user>/<name>/8ZServer/Plugins/Cache.
    EXPECT_EQ(Kind(eFolder_ApplicationPluginsCache, true, &fProject),
              fEnv.Path("config/8Z/Invoices/8ZServer/Plugins/Cache/"));
    EXPECT_EQ(Kind(eFolder_ApplicationComponentsCache, true, &fProject),
              fEnv.Path("config/8Z/Invoices/8ZServer/Components/Cache/"));
    // A binary database starts at its user preferences folder.
    EXPECT_EQ(Kind(eFolder_DatabaseUserPreferences, true, &fBinary), fEnv.Path("config/8Z/Old.8ZB/"));
    EXPECT_EQ(Kind(eFolder_ApplicationPluginsCache, true, &fBinary),
              fEnv.Path("config/8Z/Old.8ZB/8ZServer/Plugins/Cache/"));

    // A database given by a settings folder that is a link (an alias).
    fEnv.MakeFolder("elsewhere");
    std::filesystem::create_directory_symlink(fEnv.Path("elsewhere"), fEnv.Path("Old/Settings"));
    // The answer is the path of the link itself, not that of the folder it leads to.
    EXPECT_EQ(Kind(eFolder_StructureSettings, false, &fBinary), fEnv.Path("Old/Settings/"));
}

TEST_F(FolderKindsTest, ComponentsAndTheDialogDatabase)
{
    // The application's database is global and would reach into later tests, so it is cleared
    // again at the end of this one.
    Set8ZApplicationFolderDatabase(&fProject);
    St8ZFolderDatabase component;
    component.fName = VString("Tools.8ZB");
    component.fHost = &fProject;
    // The component has a package folder of its own, yet the database kind below does not answer
    // with it.
    component.fPackageFolder = Folder(fEnv.Path("Invoices/Components/Tools"));
    // Without a structure file of its own: the host's package folder.
    EXPECT_EQ(Kind(eFolder_Database, false, &component), fEnv.Path("Invoices/"));
    EXPECT_EQ(Kind(eFolder_WindowBounds, true, &component), fEnv.Path("config/8Z/8Z Window Bounds v18/Tools.8ZB/"));
    // The preferences lie under the host's name and then the component's, so one component used by
    // two hosts has separate folders. The window bounds above use the component's name alone.
    EXPECT_EQ(Kind(eFolder_DatabaseUserPreferences, true, &component), fEnv.Path("config/8Z/Invoices/Tools.8ZB/"));

    St8ZFolderDatabase dialog;
    // A dialog database has no folders of its own. This flag sends its requests to the
    // application's database, here the project.
    dialog.fIsDialog = true;
    dialog.fName = VString("Dialogs");
    EXPECT_EQ(Kind(eFolder_LanguageBase, false, &dialog), fEnv.Path("Invoices/"));
    EXPECT_EQ(Kind(eFolder_Logs, true, &dialog), fEnv.Path("Invoices/Data/Logs/"));
    Set8ZApplicationFolderDatabase(nullptr);
    // With no application database either, the language base falls back to the folder of the
    // executable.
    EXPECT_EQ(Kind(eFolder_LanguageBase, false, &dialog), fEnv.Path("app/bin/"));
}

TEST_F(FolderKindsTest, KindsThatNeedADatabaseOrDoNotExist)
{
    // Creation is asked for with every kind, so an empty path means that the kind cannot be
    // resolved, not that its folder is merely missing.
    for (Kind8ZFolder kind : {eFolder_DataFileFolder, eFolder_DatabaseUserPreferences, eFolder_Package,
                              eFolder_DatabaseResources, eFolder_Logs, eFolder_WindowBounds, eFolder_DataSettings,
                              eFolder_SystemLogs, Kind8ZFolder(7), Kind8ZFolder(15), Kind8ZFolder(57),
                              Kind8ZFolder(-1)}) {
        EXPECT_EQ(Kind(kind, true, nullptr), "") << kind;
    }
    // The copy has a package folder but no data file, so both kinds below have no place to start
    // from.
    St8ZFolderDatabase noData = fBinary;
    EXPECT_EQ(Kind(eFolder_DataFileFolder, true, &noData), "");
    EXPECT_EQ(Kind(eFolder_MobileApps, true, &noData), "");
}

TEST(FolderKinds, CacheKinds)
{
    // Each row pairs a kind with its cache kind. A cache kind answers itself, as 20 and 21 both
    // give 21, and a kind without a cache gives -1.
    const int32_t table[][2] = {{20, 21}, {21, 21}, {22, 23}, {23, 23}, {24, 25}, {25, 25}, {30, 31},
                                {31, 31}, {32, 33}, {33, 33}, {40, 41}, {41, 41}, {42, -1}, {0, -1}};
    for (const auto& row : table)
        EXPECT_EQ(GetCacheFolderKind(row[0]), row[1]) << row[0];
}

TEST_F(FolderKindsTest, LanguageSelectors)
{
    // The starting text shows whether the function wrote to the path at all: a selector it cannot
    // answer leaves the argument as it was.
    VString path("unchanged");
    Get8ZFolderPathFromLanguageSelector(&fProject, path, 3, false, nullptr);   // a local database
    EXPECT_EQ(path.ToStdString(), "unchanged");
    Get8ZFolderPathFromLanguageSelector(&fProject, path, 99, false, nullptr);
    EXPECT_EQ(path.ToStdString(), "unchanged");

    VString fileSystem;
    // The last argument is optional. When given, it receives the name of the matching file system.
    Get8ZFolderPathFromLanguageSelector(&fProject, path, 4, false, &fileSystem);
    EXPECT_EQ(path.ToStdString(), fEnv.Path("Invoices/"));
    EXPECT_EQ(fileSystem.ToStdString(), "PACKAGE");

    fileSystem.Clear();
    Get8ZFolderPathFromLanguageSelector(&fProject, path, 7, false, &fileSystem);   // created whatever asked
    EXPECT_EQ(path.ToStdString(), fEnv.Path("Invoices/Data/Logs/"));
    EXPECT_TRUE(fEnv.IsFolder("Invoices/Data/Logs"));

    // Only this flag differs from the project above, and selector 3, which did nothing for the
    // local one, now gives the package folder.
    St8ZFolderDatabase remote = fProject;
    remote.fIsRemote = true;
    Get8ZFolderPathFromLanguageSelector(&remote, path, 3, false, nullptr);
    EXPECT_EQ(path.ToStdString(), fEnv.Path("Invoices/"));
}

TEST_F(FolderKindsTest, EarlierVersionsFiles)
{
    fEnv.Write("config/8Z/prefs v15.txt");
    fEnv.Write("config/8Z/prefs v16.txt");
    VRefPtr<VFolder> user = AdoptRef(Retain8ZFolder(eFolder_UserProduct, true, nullptr));
    // The last argument is the oldest version to try. Versions 15 and 16 both exist, and the newer
    // one is returned.
    EXPECT_EQ(PathOf(RetainPreviousVersionedFile(*user, "prefs v%d.txt", 13)), fEnv.Path("config/8Z/prefs v16.txt"));
    EXPECT_EQ(PathOf(RetainPreviousVersionedFile(*user, "prefs v%d.txt", 18)), "");   // looks at nothing
    // The search may not go below 17, so the file of version 16 is out of reach.
    EXPECT_EQ(PathOf(RetainPreviousVersionedFile(*user, "prefs v%d.txt", 17)), "");
    // The version is stored as decimal digits in hexadecimal: the upper byte 0x18 reads as 18, not
    // as 24.
    EXPECT_EQ(Get8ZMajorVersion(0x1802), 18);
}

TEST_F(FolderKindsTest, SettingsPaths)
{
    EXPECT_EQ(GetStructureSettingsPath(&fProject).GetPath().ToStdString(), fEnv.Path("Invoices/Settings/"));
    // The folder comes from the data file that is passed in, not from the database's own. Nothing
    // named "x" exists on disk, so the path is worked out from text alone.
    EXPECT_EQ(GetDataSettingsPath(VFilePath(VString(fEnv.Path("x/y.8ZD").c_str())), &fProject).GetPath().ToStdString(),
              fEnv.Path("x/Settings/"));
    // Without a data file path the structure's settings are used.
    EXPECT_EQ(GetDataSettingsPath(VFilePath(), &fProject).GetPath().ToStdString(), fEnv.Path("Invoices/Settings/"));
    EXPECT_TRUE(GetStructureSettingsPath(nullptr).IsEmpty());
}

TEST_F(FolderKindsTest, ClientCacheFolderIsReusedAfterACrash)
{
    VString uuid;
    VRefPtr<VFolder> folder;
    ASSERT_EQ(PrepareClientVFolder(VString("Invoices"), VString("10.0.0.1:19813"), false, false, uuid, folder), VE_OK);
    ASSERT_TRUE(folder);
    const std::string first = folder->GetPath().GetPath().ToStdString();
    // The folder name is built from the database name and the server address, with dots and colon
    // turned into underscores. Only the beginning is compared, because the part after it varies.
    EXPECT_EQ(first.rfind(fEnv.Path("cache/8Z/Invoices_10_0_0_1_19813_"), 0), 0u) << first;
    EXPECT_FALSE(uuid.IsEmpty());

    // A running process of that executable holds it: the next number is taken.
    const std::string running = std::filesystem::read_symlink("/proc/self/exe").string();
    // The file holds a process number and, on the next line, an executable path. Both are this
    // test's own, so the folder looks taken by a live process. Write expects a relative path,
    // hence the root and its slash are cut off.
    fEnv.Write(first.substr(fEnv.Root().size() + 1) + "inuse.txt", std::to_string(::getpid()) + "\n" + running);
    VString uuid2;
    VRefPtr<VFolder> second;
    ASSERT_EQ(PrepareClientVFolder(VString("Invoices"), VString("10.0.0.1:19813"), false, false, uuid2, second), VE_OK);
    EXPECT_NE(second->GetPath().GetPath().ToStdString(), first);

    // A stale "inuse.txt" (no process runs that executable) frees the folder,
    // and its UUID survives a clearing of the cache.
    fEnv.Write(first.substr(fEnv.Root().size() + 1) + "inuse.txt", "999999999\n/nowhere/8z");
    fEnv.Write(first.substr(fEnv.Root().size() + 1) + "cached.bin", "x");
    VString uuid3;
    VRefPtr<VFolder> third;
    // The third argument, true only here, asks for the cache to be cleared. The folder and its
    // UUID are kept while the cached file goes.
    ASSERT_EQ(PrepareClientVFolder(VString("Invoices"), VString("10.0.0.1:19813"), true, false, uuid3, third), VE_OK);
    EXPECT_EQ(third->GetPath().GetPath().ToStdString(), first);
    EXPECT_EQ(uuid3.ToStdString(), uuid.ToStdString());
    EXPECT_FALSE(fEnv.IsFolder(first.substr(fEnv.Root().size() + 1) + "cached.bin"));
    EXPECT_FALSE(std::filesystem::exists(first + "cached.bin"));

    EXPECT_NE(PrepareClientVFolder(VString("Invoices"), VString("x"), false, true, uuid3, third), VE_OK);
}

}  // namespace
