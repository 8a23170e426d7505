// The recent-database lists: the newest fifteen kept, dangling and
// unreadable shortcuts deleted, server entries named with their host, ties
// of modification time and the positions of the lists.
#include <gtest/gtest.h>

#include <filesystem>
#include <chrono>
#include <fstream>
#include <string>

#include "opening/VDatabaseStartupParameters.h"
#include "opening/host/V8ZFavoritesManager.h"
#include "platform/core/VFile.h"
#include "platform/core/VFolder.h"

namespace fs = std::filesystem;
using namespace ovak;

namespace {

// Gives each test its own folder tree: structure files in "bases", shortcuts in "local" and
// "remote". A test first writes its shortcuts with chosen times, then builds a manager on the tree
// and calls ReloadFavorites, which fills the lists and deletes files; shortcuts written after that
// call would not be in the lists checked.
class Favorites : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id and the test's name keep tests that run at the same time out of each
        // other's folders.
        fDir = fs::temp_directory_path() / ("opening_favorites_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an interrupted run with the same process id may have left, since stray
        // shortcuts would change the counts.
        fs::remove_all(fDir);
        fs::create_directories(fDir / "bases");
        // Whole seconds keep the order intact on file systems with coarse times. Going back 100
        // hours keeps every shortcut in the past, as the tests add only a few seconds.
        fBase = std::chrono::time_point_cast<std::chrono::seconds>(fs::file_time_type::clock::now()) -
                std::chrono::hours(100);
    }
    void TearDown() override { fs::remove_all(fDir); }
    V8ZFavoritesManager Manager()
    {
        // The callback captures this local by copy, so it does not depend on the fixture when the
        // manager calls it later.
        fs::path root = fDir;
        return V8ZFavoritesManager([root](V8ZFavoritesManager::EList inList, bool inCreate) -> VFolder* {
            fs::path p = root / (inList == V8ZFavoritesManager::kLocal ? "local/" : "remote/");
            if (inCreate)
                fs::create_directories(p);
            return new VFolder(VFilePath(VString(p.c_str())));
        });
    }
    // A shortcut written through the parameters, with a given time.
    std::string WriteLocal(const std::string& inBase, int64_t inTime, bool inMakeStructure = true)
    {
        fs::path structure = fDir / "bases" / (inBase + ".8ZB");
        // Without this file the shortcut is still written but points at nothing, which is how a
        // test makes a dangling one.
        if (inMakeStructure)
            std::ofstream(structure) << "x";
        VDatabaseStartupParameters p;
        auto s = AdoptRef(new VFile(VFilePath(VString(structure.c_str()))));
        p.SetStructureFileToOpen(s.Get(), false);
        return Save(p, "local/" + inBase + ".8ZLink", inTime);
    }
    // The name serves both as the server's name and as the shortcut's file name. No structure file
    // is involved.
    std::string WriteRemote(const std::string& inName, const std::string& inPath, int64_t inTime)
    {
        VDatabaseStartupParameters p;
        p.SetServerToConnect(VString(inName.c_str()), VString(inPath.c_str()), nullptr);
        return Save(p, "remote/" + inName + ".8ZLink", inTime);
    }
    // Writes the shortcut first and sets its time last, because writing would reset the
    // modification time that the lists are ordered by. Returns the full path, so a test can check
    // whether the file survived.
    std::string Save(const VDatabaseStartupParameters& inParams, const std::string& inName, int64_t inTime)
    {
        fs::create_directories((fDir / inName).parent_path());
        VFile file(VFilePath(VString((fDir / inName).c_str())));
        EXPECT_EQ(inParams.SaveToFile(file), VE_OK);
        // Larger times are newer, whole seconds apart.
        fs::last_write_time(fDir / inName, fBase + std::chrono::seconds(inTime));
        return (fDir / inName).string();
    }
    // Converts the names to standard strings, which can be compared as a whole vector, and keeps
    // the manager's order, newest first.
    static std::vector<std::string> Names(const V8ZFavoritesManager& inManager, V8ZFavoritesManager::EList inList)
    {
        std::vector<VString> names;
        inManager._GetFavoriteNames(inList, names);
        std::vector<std::string> out;
        for (const auto& n : names)
            out.push_back(n.ToStdString());
        return out;
    }
    fs::path fDir;
    fs::file_time_type fBase;
};

TEST_F(Favorites, KeepsTheFifteenNewestAndDeletesTheRest)
{
    std::vector<std::string> files;
    // B0 gets time 1 and B15 time 16, so with room for fifteen exactly B0 has to go.
    for (int i = 0; i < 16; ++i)
        files.push_back(WriteLocal("B" + std::to_string(i), i + 1));   // B15 is the newest
    V8ZFavoritesManager m = Manager();
    m.ReloadFavorites();
    ASSERT_EQ(m.Count(V8ZFavoritesManager::kLocal), 15u);
    EXPECT_FALSE(fs::exists(files[0]));   // the oldest
    for (int i = 1; i < 16; ++i)
        EXPECT_TRUE(fs::exists(files[size_t(i)])) << i;
    auto names = Names(m, V8ZFavoritesManager::kLocal);
    EXPECT_EQ(names.front(), "B15.8ZB");
    EXPECT_EQ(names.back(), "B1.8ZB");
    VFilePath path;
    // Positions count from 1, newest first: position 1 is B15, the last file written.
    EXPECT_TRUE(m._GetNthFavoritePath(V8ZFavoritesManager::kLocal, 1, path));
    EXPECT_EQ(path.GetPath().ToStdString(), files[15]);
    // Just outside the valid range 1 to 15 on both sides, and a negative one. The path is refilled
    // each time to show that a failed call invalidates it.
    for (int64_t n : {0, -1, 16}) {
        path = VFilePath(VString("/x"));
        EXPECT_FALSE(m._GetNthFavoritePath(V8ZFavoritesManager::kLocal, n, path)) << n;
        EXPECT_FALSE(path.IsValid()) << n;
    }
    // This access counts from 0, unlike the positions above: index 14 is the fifteenth and oldest
    // entry.
    EXPECT_EQ(m._At(V8ZFavoritesManager::kLocal, 14).first.ToStdString(), "B1.8ZB");
}

TEST_F(Favorites, DanglingUnreadableAndTiedShortcuts)
{
    // The newest time of all, so it is deleted for its missing structure and not for its age.
    std::string gone = WriteLocal("Gone", 5, false);
    std::string broken = (fDir / "local/broken.8ZLink").string();
    // XML cut off inside its first tag, so it has the right extension but cannot be read.
    std::ofstream(broken) << "<database_shortcut";
    // Sits in the same folder without the shortcut extension, so neither the reload nor the
    // deletion may touch it.
    std::string other = (fDir / "local/notes.txt").string();
    std::ofstream(other) << "kept";
    std::string a = WriteLocal("A", 3);
    std::string b = WriteLocal("B", 3);   // same time as A: only the first read is listed
    V8ZFavoritesManager m = Manager();
    m.ReloadFavorites();
    EXPECT_FALSE(fs::exists(gone));
    EXPECT_FALSE(fs::exists(broken));
    EXPECT_TRUE(fs::exists(other));
    EXPECT_EQ(Names(m, V8ZFavoritesManager::kLocal), (std::vector<std::string>{"A.8ZB"}));
    // A tie only keeps B out of the list; its file stays.
    EXPECT_TRUE(fs::exists(b));

    // Works on the shortcut files in the folder, not on the list: B goes too, although it was
    // never listed.
    m.DeleteLocalFavoriteFiles();
    EXPECT_FALSE(fs::exists(a));
    EXPECT_FALSE(fs::exists(b));
    EXPECT_TRUE(fs::exists(other));
}

TEST_F(Favorites, ServerEntriesAreNamedWithTheirHost)
{
    WriteRemote("Sales", "192.168.1.20:19813", 2);
    WriteRemote("Stock", "[fe80::1]:19813", 3);
    WriteRemote("Plain", "server.example", 4);
    V8ZFavoritesManager m = Manager();
    m.ReloadFavorites();
    // Ordered by time 4, 3, 2. The port is cut off the address, a host without port is used whole,
    // and the bracketed IPv6 address adds nothing, leaving the plain name "Stock".
    EXPECT_EQ(Names(m, V8ZFavoritesManager::kRemote),
              (std::vector<std::string>{"Plain - server.example", "Stock", "Sales - 192.168.1.20"}));
    EXPECT_EQ(m.Count(V8ZFavoritesManager::kLocal), 0u);
}

}  // namespace
