// Start-up parameters from paths and addresses: which structure a package
// folder opens, the data file a project records, shortcut files reached by
// a "file" URL and server URLs.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "AppTestSupport.h"
#include "app/startup/detail/V8ZStartupPaths.h"
#include "formeditor/objectlib/VObjectLibManager.h"
#include "values/calling/VLanguageFileDialog.h"

namespace fs = std::filesystem;
using namespace ovak;

namespace {

// Makes the parent folders before writing, so one call can lay out a whole package tree. The path
// is returned so that a call can stand inside a path expression. The content is a single "x", so a
// file made here can be told from others by its name and place alone.
std::string Touch(const std::string& inPath)
{
    fs::create_directories(fs::path(inPath).parent_path());
    apptest::WriteFile(inPath, "x");
    return inPath;
}

// Reduces the package search to a string that can be compared directly: the name of the chosen
// file, or "none" when the search gives null. Callers pass the folder without its final slash,
// which is added here.
std::string Picked(const std::string& inFolder)
{
    VFolder folder(VFilePath(VString((inFolder + "/").c_str())));
    // The search hands over a reference; AdoptRef takes it, so the file is released when this
    // function returns.
    VRefPtr<VFile> file = AdoptRef(RetainStructureFileFromPackageFolder(&folder));
    if (!file)
        return "none";
    VString name;
    file->GetName(name);
    return name.ToStdString();
}

TEST(StartupPaths, PackageFolderSearchOrder)
{
    apptest::TempDir dir;
    const std::string a = dir.Path() + "/A.8zbase", b = dir.Path() + "/Pkg.8zbase", c = dir.Path() + "/C.8zbase";
    // This package holds a plain and a packed structure, so the expected name shows which one wins
    // and not merely that something was found.
    Touch(a + "/A.8ZB");
    Touch(a + "/Packed.8ZZ");
    // The compiled structure bears the package's own name and the other file does not, so a search
    // that went by name first would return the wrong one.
    Touch(b + "/Pkg.8ZC");
    Touch(b + "/Other.8ZB");
    // Nothing at the top level of this package is a structure, which makes the search go down into
    // its Project folder.
    Touch(c + "/notes.txt");
    Touch(c + "/Project/C.8ZProject");
    // A structure does lie in this folder; the missing package extension alone must turn the
    // search away.
    Touch(dir.Path() + "/Plain/X.8ZB");
    EXPECT_EQ(Picked(a), "Packed.8ZZ");     // a packed project comes first
    EXPECT_EQ(Picked(b), "Other.8ZB");      // any structure before the compiled one named after the package
    EXPECT_EQ(Picked(c), "C.8ZProject");
    EXPECT_EQ(Picked(dir.Path() + "/Plain"), "none");   // not a package folder
    // A folder that does not exist gives the same null result as one that is not a package.
    EXPECT_EQ(Picked(dir.Path() + "/Missing.8zbase"), "none");
}

TEST(StartupPaths, ProjectPathGivesItsRecordedDataFileAndShortcutsAreLoaded)
{
    apptest::TempDir dir;
    const std::string project = Touch(dir.Path() + "/Shop/Project/Shop.8ZProject");
    auto params = AdoptRef(new VDatabaseStartupParameters());
    // The folder of the package, named without its final slash.
    fs::rename(dir.Path() + "/Shop", dir.Path() + "/Shop.8zbase");
    // The path names the package and nothing inside it. The structure expected below lies two
    // levels down, in Project/Shop.8ZProject.
    ASSERT_TRUE(GetStartupParametersForFilePath(VFilePath(VString((dir.Path() + "/Shop.8zbase").c_str())), params.Get()));
    ASSERT_NE(params->GetStructureFile(), nullptr);
    EXPECT_EQ(params->GetStructureFile()->GetPath().GetPath().ToStdString(),
              dir.Path() + "/Shop.8zbase/Project/Shop.8ZProject");
    ASSERT_NE(params->GetDataFile(), nullptr);
    // The test writes no data file, and the project file holds just "x", so this path comes from
    // the place of the package. The next check says the file is to be opened, not created,
    // although it is not on disk yet.
    EXPECT_EQ(params->GetDataFile()->GetPath().GetPath().ToStdString(), dir.Path() + "/Shop.8zbase/Data/data.8ZD");
    EXPECT_FALSE(params->GetCreateDataFile());
    EXPECT_EQ(params->GetStructureOpeningMode(), 1);

    auto missing = AdoptRef(new VDatabaseStartupParameters());
    // Two refusals share one object: a path with a structure's extension but no file, then a real
    // file with another extension. The structure must still be null after both.
    EXPECT_FALSE(GetStartupParametersForFilePath(VFilePath(VString((dir.Path() + "/none.8ZZ").c_str())), missing.Get()));
    EXPECT_FALSE(GetStartupParametersForFilePath(VFilePath(VString((Touch(dir.Path() + "/a.txt")).c_str())),
                                                 missing.Get()));
    EXPECT_EQ(missing->GetStructureFile(), nullptr);

    // A "file" URL naming a shortcut opens what the shortcut names.
    apptest::WriteFile(dir.Path() + "/my shop.8ZLink",
                       "<database_shortcut is_remote=\"true\" server_database_name=\"Shop\" server_path=\"h:1\"/>");
    auto viaURL = AdoptRef(new VDatabaseStartupParameters());
    // The %20 has to be decoded to the space in "my shop.8ZLink", or the shortcut would not be
    // found on disk.
    std::string url = "file://" + dir.Path() + "/my%20shop.8ZLink";
    ASSERT_TRUE(GetStartupParametersForURL(VString(url.c_str()), viaURL.Get()));
    VString name;
    viaURL->GetServerName(name);
    // The name comes from the shortcut's server_database_name attribute; the file's own name would
    // have given "my shop".
    EXPECT_EQ(name.ToStdString(), "Shop");
}

TEST(StartupPaths, ServerURLsAndOtherSchemes)
{
    // One URL with what must be read out of it. The login is split before it is decoded, so
    // "p%40ss" becomes "p@ss" without its @ ending the login early. It is split at the first
    // colon, so "ann:a:b@" gives user "ann" and password "a:b".
    struct Case {
        const char* fURL;
        bool fOK;
        // Expected both as the server's name and as its path. It stays empty for a refused URL, so
        // a failed call must leave no half-read server or login behind.
        const char* fServer;
        const char* fUser;
        const char* fPassword;
    } cases[] = {
        {"8z://ann:p%40ss@shop.example:19900/x", true, "shop.example", "ann", "p@ss"},
        {"8Z://shop.example", true, "shop.example", "", ""},
        {"8z://ann@", false, "", "", ""},
        {"8z://a%zz@host", false, "", "", ""},
        {"http://shop.example", false, "", "", ""},
        {"shop.example", false, "", "", ""},
        {"file://relative/path", false, "", "", ""},
        {"8z://[::1]:19812/x", true, "[::1]", "", ""},   // the address without its port
        {"8z://shop.example:99999", false, "", "", ""},
        {"8z://ann:a:b@shop.example", true, "shop.example", "ann", "a:b"},
    };
    for (const auto& c : cases) {
        auto params = AdoptRef(new VDatabaseStartupParameters());
        EXPECT_EQ(GetStartupParametersForURL(VString(c.fURL), params.Get()), c.fOK) << c.fURL;
        VString server, user, password, digest;
        params->GetServerName(server);
        params->GetLoginUser(user, password, digest);
        EXPECT_EQ(server.ToStdString(), c.fServer) << c.fURL;
        // The path is compared with the same string as the name, so port 19900 must be missing
        // from both.
        EXPECT_EQ(params->GetServerPath().ToStdString(), c.fServer) << c.fURL;
        EXPECT_EQ(user.ToStdString(), c.fUser) << c.fURL;
        EXPECT_EQ(password.ToStdString(), c.fPassword) << c.fURL;
    }
}

}  // namespace

namespace {

// The file dialog's answer for the choice tests (empty: cancelled).
std::string sDialogAnswer;
// The dialog runner is installed as a plain function address and can carry no state of its own, so
// the answer travels through the variable above. Set that variable before the call that opens the
// dialog.
bool AnswerDialog(const VLanguageFileDialogRequest&, VFilePath& outPath)
{
    // On a cancelled dialog outPath is left as it was.
    if (sDialogAnswer.empty())
        return false;
    outPath = VFilePath(VString(sDialogAnswer.c_str()));
    return true;
}

TEST(StartupChoices, NewProjectLocationAndStructureChoiceThroughTheFileDialog)
{
    apptest::TempDir dir;
    SetLanguageFileDialogRunner(&AnswerDialog);
    auto params = AdoptRef(new VDatabaseStartupParameters());
    sDialogAnswer.clear();   // cancelled
    // A cancelled dialog must end both functions without a result, and the parameters must not
    // gain a structure.
    EXPECT_FALSE(SelectLocationToCreateProject(params.Get()));
    EXPECT_EQ(SelectStructureFile(), nullptr);
    EXPECT_EQ(params->GetStructureFile(), nullptr);

    // A new name becomes <folder>/Project/<name>.8ZProject, both to create.
    sDialogAnswer = dir.Path() + "/Books";
    // The last part of the answer is used twice: "Books" becomes the project's folder and also the
    // name of the file inside it.
    ASSERT_TRUE(SelectLocationToCreateProject(params.Get()));
    ASSERT_NE(params->GetStructureFile(), nullptr);
    EXPECT_EQ(params->GetStructureFile()->GetPath().GetPath().ToStdString(),
              dir.Path() + "/Books/Project/Books.8ZProject");
    EXPECT_TRUE(params->GetCreateStructureFile());
    // The data file is marked for creation while none is named, so code that reads these
    // parameters must expect the flag together with a null file.
    EXPECT_EQ(params->GetDataFile(), nullptr);
    EXPECT_TRUE(params->GetCreateDataFile());

    // What is already there is never replaced: a folder and a file.
    fs::create_directories(dir.Path() + "/Kept");
    Touch(dir.Path() + "/Kept/notes.txt");
    const std::string file = Touch(dir.Path() + "/plain");
    // The slash form matters because it parses as a folder path while the other two read as file
    // paths. Fresh parameters for each answer keep a structure left by an earlier round from
    // hiding a failure.
    for (const std::string& existing : {dir.Path() + "/Kept", dir.Path() + "/Kept/", file}) {
        auto other = AdoptRef(new VDatabaseStartupParameters());
        sDialogAnswer = existing;
        EXPECT_FALSE(SelectLocationToCreateProject(other.Get())) << existing;
        EXPECT_EQ(other->GetStructureFile(), nullptr);
    }
    // The refusal must also leave the disk alone, not just return false.
    EXPECT_TRUE(fs::exists(dir.Path() + "/Kept/notes.txt"));
    EXPECT_TRUE(fs::exists(file));

    sDialogAnswer = Touch(dir.Path() + "/Old.8ZB");
    // The caller owns the file that comes back, hence AdoptRef.
    VRefPtr<VFile> chosen = AdoptRef(SelectStructureFile());
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->GetPath().GetPath().ToStdString(), sDialogAnswer);

    // Choosing a database clears what was named; only a server remains.
    auto named = AdoptRef(new VDatabaseStartupParameters());
    // Both a structure and the create flag are set first, so that the clearing checked below can
    // be seen.
    named->SetStructureFileToOpen(chosen.Get(), false);
    named->SetCreateDataFile(true);
    // Even when it returns false the call has wiped the earlier choice, so a caller cannot fall
    // back on the old parameters afterwards.
    EXPECT_FALSE(SelectDatabaseAndDataFile(named.Get(), kDatabaseDialog_Open, false));
    EXPECT_EQ(named->GetStructureFile(), nullptr);
    EXPECT_FALSE(named->GetCreateDataFile());
    named->SetServerToConnect(VString("Shop"), VString("host"), nullptr);
    EXPECT_TRUE(SelectDatabaseAndDataFile(named.Get(), kDatabaseDialog_New, false));
    // Takes the canned answer out again, so that later tests in this program do not receive it.
    SetLanguageFileDialogRunner(nullptr);
}

TEST(StartupChoices, RecentAndDroppedPathsRestartOnWhatThePathRulesGive)
{
    apptest::TempDir dir;
    Touch(dir.Path() + "/Shop.8zbase/Project/Shop.8ZProject");
    std::vector<std::string> restarts;
    // Notes the structure path of each restart, or "server" when the parameters have none. The
    // length of the list then shows that one opening caused one restart.
    VStartupRestart restart = [&restarts](VDatabaseStartupParameters* inParams) {
        restarts.push_back(inParams->GetStructureFile() != nullptr
                               ? inParams->GetStructureFile()->GetPath().GetPath().ToStdString()
                               : "server");
    };
    const VFilePath package(VString((dir.Path() + "/Shop.8zbase/").c_str()));
    EXPECT_TRUE(OpenRecentDatabasePath(package, false, restart));
    EXPECT_TRUE(OpenDroppedFilePath(package, restart));
    // A server address yields no structure file, so the callback records "server".
    EXPECT_TRUE(OpenDroppedURL(VString("8z://clerk@server.example"), restart));
    ASSERT_EQ(restarts.size(), 3u);
    EXPECT_EQ(restarts[0], dir.Path() + "/Shop.8zbase/Project/Shop.8ZProject");
    EXPECT_EQ(restarts[1], restarts[0]);
    EXPECT_EQ(restarts[2], "server");

    // Gone, not a database, or another scheme: no restart.
    restarts.clear();
    // The first path has a good extension but no file behind it. The second is a real file of
    // another kind. The URL ends in a structure's extension, yet its scheme decides.
    EXPECT_FALSE(OpenRecentDatabasePath(VFilePath(VString((dir.Path() + "/Gone.8ZProject").c_str())), false, restart));
    EXPECT_FALSE(OpenDroppedFilePath(VFilePath(VString(Touch(dir.Path() + "/notes.txt").c_str())), restart));
    EXPECT_FALSE(OpenDroppedURL(VString("http://example.com/x.8ZZ"), restart));
    EXPECT_TRUE(restarts.empty());
}

TEST(StartupChoices, ADroppedObjectLibraryOpensInItsWindowOnceADatabaseIsOpen)
{
    apptest::TempDir dir;
    // A library is a folder holding a file of the same base name, so its shape resembles a package
    // and just the extension tells the two apart.
    Touch(dir.Path() + "/Shapes.8ZLibrary/Shapes.8QL");
    Touch(dir.Path() + "/Shop.8zbase/Project/Shop.8ZProject");
    std::vector<std::string> restarts;
    VStartupRestart restart = [&restarts](VDatabaseStartupParameters*) { restarts.push_back("restart"); };
    const VFilePath package(VString((dir.Path() + "/Shapes.8ZLibrary/").c_str()));
    // Without a database the drop follows the path rules: no database there.
    EXPECT_FALSE(OpenDroppedFilePath(package, restart));
    // With one, the library is taken (the empty file does not open: it stays
    // registered without a window), and a dropped project still restarts.
    VObjectLibManager::Init();
    // The path is the one refused above. The library manager having been initialised is what
    // changes the outcome.
    EXPECT_TRUE(OpenDroppedFilePath(package, restart));
    EXPECT_TRUE(restarts.empty());
    EXPECT_EQ(VObjectLibManager::GetLibraries().size(), 1u);
    EXPECT_TRUE(OpenDroppedFilePath(VFilePath(VString((dir.Path() + "/Shop.8zbase/").c_str())), restart));
    EXPECT_EQ(restarts.size(), 1u);
    // The manager is reached through static calls, so the registered library would otherwise stay
    // around after this test.
    VObjectLibManager::Deinit();
}

}  // namespace
