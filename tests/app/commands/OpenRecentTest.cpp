// The Open Recent menu over the recent databases: the menu lists the
// shortcuts of the favourites folders, an item's index finds its shortcut
// (local ones first, then remote ones), and the shortcut opens its database.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "app/commands/detail/V8ZAppMenus.h"
#include "app/startup/detail/V8ZStartupPaths.h"
#include "opening/VDatabaseStartupParameters.h"
#include "platform/core/VFile.h"
#include "platform/core/VFolder.h"

namespace fs = std::filesystem;
using namespace ovak;

namespace {

class OpenRecent : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps simultaneous runs apart, but tests within one process share the
        // folder name, hence the removal of leftovers before it is created again.
        fDir = fs::temp_directory_path() / ("app_open_recent_" + std::to_string(::getpid()));
        fs::remove_all(fDir);
        fs::create_directories(fDir / "bases");
        fCommands._InitCommands();
        // The commands are filled in before the bar loads, because loading connects menu items to
        // entries of that map.
        ASSERT_TRUE(fBar._InitMenuBar(
            VFilePath(VString((std::string(OVAK_SOURCE_DIR) + "/app_resources/EngineMenuBar.xml").c_str())), false));
    }
    void TearDown() override { fs::remove_all(fDir); }

    V8ZFavoritesManager Favorites()
    {
        // The callback captures a copy of the path rather than the fixture, so it does not depend
        // on this object when it is called later.
        fs::path root = fDir;
        return V8ZFavoritesManager([root](V8ZFavoritesManager::EList inList, bool inCreate) -> VFolder* {
            fs::path p = root / (inList == V8ZFavoritesManager::kLocal ? "local/" : "remote/");
            // Folders are created only on request. Otherwise the returned VFolder may name one
            // that does not exist, as when no shortcut was written.
            if (inCreate)
                fs::create_directories(p);
            return new VFolder(VFilePath(VString(p.c_str())));
        });
    }
    // A shortcut to a local structure; larger ages are older.
    std::string WriteLocal(const std::string& inBase, int inAgeHours)
    {
        fs::path structure = fDir / "bases" / (inBase + ".8ZB");
        std::ofstream(structure) << "x";
        VDatabaseStartupParameters p;
        // AdoptRef takes over the reference that new created, so the file is released when s goes
        // out of scope, after the parameters have been saved.
        auto s = AdoptRef(new VFile(VFilePath(VString(structure.c_str()))));
        p.SetStructureFileToOpen(s.Get(), false);
        return Save(p, "local/" + inBase + ".8ZLink", inAgeHours);
    }
    std::string WriteRemote(const std::string& inName, int inAgeHours)
    {
        VDatabaseStartupParameters p;
        p.SetServerToConnect(VString(inName.c_str()), VString("10.0.0.1:19813"), nullptr);
        return Save(p, "remote/" + inName + ".8ZLink", inAgeHours);
    }
    std::string Save(const VDatabaseStartupParameters& inParams, const std::string& inName, int inAgeHours)
    {
        fs::create_directories((fDir / inName).parent_path());
        VFile file(VFilePath(VString((fDir / inName).c_str())));
        EXPECT_EQ(inParams.SaveToFile(file), VE_OK);
        // The time is set after saving, since writing the file would set it to now. Ages of whole
        // hours keep the order independent of how fast the test runs.
        fs::last_write_time(fDir / inName, fs::file_time_type::clock::now() - std::chrono::hours(inAgeHours));
        return (fDir / inName).string();
    }
    // Lists the database entries only, leaving out headings, the separator and the clear command.
    // Matching by prefix accepts numbered identifiers such as RecentLocalDB0 as well as the bare
    // RecentLocalDB of a placeholder.
    std::string Titles()
    {
        VMenu* recent = fBar.GetMenuByCommandID(VString("OpenRecent"));
        std::string out;
        for (size_t i = 0; recent != nullptr && i < recent->GetCount(); ++i) {
            const std::string id = fBar.GetCommandIDOfItem(recent, i).ToStdString();
            if (id.rfind("RecentLocalDB", 0) == 0 || id.rfind("RecentRemoteDB", 0) == 0)
                out += recent->GetItem(i)->GetTitle().ToStdString() + ";";
        }
        return out;
    }

    fs::path fDir;
    // Declared before fBar, which is constructed with it: members are initialized in declaration
    // order and destroyed in reverse.
    VAppCommandMap fCommands;
    V8ZAppMenuBar fBar{fCommands};
};

}  // namespace

TEST_F(OpenRecent, ItemIndexesFindTheirShortcuts)
{
    // The older shortcut is written first, so a list in order of creation would differ from the
    // expected one, newest first.
    const std::string older = WriteLocal("Older", 5);
    const std::string newer = WriteLocal("Newer", 1);
    const std::string server = WriteRemote("Server", 2);
    V8ZFavoritesManager favorites = Favorites();
    VAppOpenRecentSource source(favorites, fBar);

    // Before the menu is built nothing is known: the index is refused and
    // the menu built.
    VFilePath path;
    EXPECT_FALSE(GetPathFromOpenRecentMenuWithIndex(source, 0, path));
    // The refused lookup has filled the menu: local entries by age, then the remote one, even
    // though Server is more recent than Older. The server's title leaves out the port.
    EXPECT_EQ(Titles(), "Newer.8ZB;Older.8ZB;Server - 10.0.0.1;");
    EXPECT_EQ(source.GetLocalCount(), 2);
    EXPECT_EQ(source.GetRemoteCount(), 1);

    struct Case {
        int32_t fIndex;
        std::string fPath;   // empty: refused
    };
    // With two local shortcuts, index 2 is the first remote one (2 - 2 = 0). Index 3 equals the
    // total of 2 + 1, so it is one past the end and refused, as is -1.
    const Case cases[] = {{0, newer}, {1, older}, {2, server}, {3, ""}, {-1, ""}};
    for (const Case& c : cases) {
        // A fresh path for each case, so that a result left by an earlier index cannot satisfy the
        // comparison.
        VFilePath found;
        EXPECT_EQ(GetPathFromOpenRecentMenuWithIndex(source, c.fIndex, found), !c.fPath.empty()) << c.fIndex;
        if (!c.fPath.empty()) {
            EXPECT_EQ(found.GetPath().ToStdString(), c.fPath) << c.fIndex;
        }
    }

    // The shortcut found opens its structure.
    ASSERT_TRUE(GetPathFromOpenRecentMenuWithIndex(source, 1, path));
    // Stays empty if the callback is not run or gets no structure file, so the final comparison
    // also catches those cases. The path is copied out as text, leaving no use of the parameters
    // after the call.
    std::string restarted;
    EXPECT_TRUE(OpenRecentDatabasePath(path, false, [&](VDatabaseStartupParameters* inParams) {
        if (inParams->GetStructureFile() != nullptr)
            restarted = inParams->GetStructureFile()->GetPath().GetPath().ToStdString();
    }));
    // Index 1 is the older shortcut; what must arrive is the structure file it points to, not the
    // .8ZLink file itself.
    EXPECT_EQ(restarted, (fDir / "bases" / "Older.8ZB").string());
}

TEST_F(OpenRecent, EmptyListsShowTheirPlaceholders)
{
    // No shortcut has been written, so neither the local nor the remote folder exists yet.
    V8ZFavoritesManager favorites = Favorites();
    VAppOpenRecentSource source(favorites, fBar);
    source.DoUpdateOpenRecentMenu();
    EXPECT_EQ(Titles(), "No recent local database;No recent remote database;");
    // The placeholder occupies a menu entry but is not counted, so the count gives real shortcuts
    // and not menu lines.
    EXPECT_EQ(source.GetLocalCount(), 0);
}
