// The recent tables of a project: read from and written to the user's
// "recentTables.json", most recent first and at most 15, tables that went
// dropped, tables added to the structure put in front once.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "project/V8ZProject.h"
#include "database/V8ZDatabase.h"
#include "database/VDB8ZTableProxy.h"
#include "opening/host/V8ZRecentTables.h"
#include "platform/core/VFile.h"

using namespace ovak;

namespace {

// A project database whose tables are the numbers given.
class TablesDatabase : public V8ZDatabase {
public:
    // Replaces the whole set, destroying the former proxies, so a handle obtained earlier must not
    // be used afterwards. fLast restarts at 0 so that a smaller set can lower it; {1, 3, 4} gives
    // 4, with a gap at 2.
    void SetTables(std::initializer_list<int16_t> inTables)
    {
        fProxies.clear();
        fLast = 0;
        for (int16_t t : inTables) {
            fProxies[t] = std::make_unique<VDB8ZTableProxy>(this, nullptr);
            fLast = std::max(fLast, t);
        }
    }
    // A number in a gap or past the last table gives null, which is how a table that went shows
    // itself.
    VDB8ZTableProxy* GetCritHandle(short inTable) const override
    {
        auto found = fProxies.find(inTable);
        return found != fProxies.end() ? found->second.get() : nullptr;
    }
    short GetLastTableNo() const override { return fLast; }

private:
    std::map<int16_t, std::unique_ptr<VDB8ZTableProxy>> fProxies;
    int16_t fLast = 0;
};

class RecentTablesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the final name over the X characters in place, so it needs a writable
        // string, copied to fRoot only afterwards.
        std::string tmpl = (std::filesystem::temp_directory_path() / "ovak-recent-XXXXXX").string();
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        fRoot = tmpl;
        ::setenv("HOME", fRoot.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (fRoot + "/config").c_str(), 1);
        std::filesystem::create_directories(fRoot + "/Project");
        std::ofstream(fRoot + "/Project/Base.8ZProject") << "{}";
        fDatabase = AdoptRef(new TablesDatabase);
        VFile project(VFilePath(VString((fRoot + "/Project/Base.8ZProject").c_str())));
        ASSERT_TRUE(fDatabase->_Init_Project(&project));
        ASSERT_NE(fDatabase->GetProject(), nullptr);
    }
    void TearDown() override
    {
        // The database is released before the folder holding its project is deleted.
        fDatabase = nullptr;
        std::filesystem::remove_all(fRoot);
    }
    std::string FileText()
    {
        VRefPtr<VFile> file = AdoptRef(fDatabase->GetProject()->RetainRecentTablesFile(eCheckNone));
        VString text;
        if (!file || file->GetContentAsString(text) != VE_OK)
            return "<none>";
        return text.ToStdString();
    }
    void WriteFile(const std::string& inText)
    {
        VRefPtr<VFile> file = AdoptRef(fDatabase->GetProject()->RetainRecentTablesFile(eCheckCreate));
        ASSERT_TRUE(file);
        ASSERT_EQ(file->SetContentAsString(VString(inText.c_str())), VE_OK);
    }
    std::string fRoot;
    VRefPtr<TablesDatabase> fDatabase;
};

std::string Joined(const std::vector<int16_t>& inTables)
{
    std::ostringstream out;
    for (size_t i = 0; i < inTables.size(); ++i)
        out << (i != 0 ? "," : "") << inTables[i];
    return out.str();
}

}   // namespace

TEST_F(RecentTablesTest, TheListReadsBackFromTheUsersFileWithoutTablesThatWent)
{
    fDatabase->SetTables({1, 2, 3, 7});
    // Read in order: 3 stays, 9 is dropped, 1.8 becomes 1, the text is skipped, 7 stays and the
    // second 3 is a duplicate, which leaves 3,1,7.
    WriteFile("[3, 9, 1.8, \"x\", 7, 3]");   // 9 does not exist; 1.8 is table 1
    V8ZRecentTables recent;
    recent.Load(fDatabase.Get());
    EXPECT_EQ(Joined(recent.GetTables()), "3,1,7");

    // From 3,1,7 this gives 2,3,1,7, and the next call moves 7 forward without repeating it:
    // 7,2,3,1.
    recent.SetCurrentTable(2);
    recent.SetCurrentTable(7);
    const int32_t changes = recent.GetChangeCount();
    recent.SetCurrentTable(7);   // already first
    recent.SetCurrentTable(0);
    EXPECT_EQ(recent.GetChangeCount(), changes);
    ASSERT_TRUE(recent.Save(fDatabase.Get()));
    EXPECT_EQ(FileText(), "[7,2,3,1]");

    V8ZRecentTables again;
    again.Load(fDatabase.Get());
    EXPECT_EQ(Joined(again.GetTables()), "7,2,3,1");
}

TEST_F(RecentTablesTest, BadFilesGiveAnEmptyListAndTheListKeepsFifteen)
{
    fDatabase->SetTables({1, 2});
    V8ZRecentTables recent;
    // An empty text, an object, an array cut short and a bare number: none is a complete JSON
    // array.
    for (const char* text : {"", "{\"a\":1}", "[1,", "12"}) {
        WriteFile(text);
        recent.Load(fDatabase.Get());
        EXPECT_TRUE(recent.GetTables().empty()) << text;
    }
    // Twenty tables enter a list of fifteen, each at the front, so 1 to 5 fall off the end and 6
    // is the oldest left. Only tables 1 and 2 exist in the database: SetCurrentTable takes no
    // database and does not check.
    for (int16_t t = 1; t <= 20; ++t)
        recent.SetCurrentTable(t);
    ASSERT_EQ(recent.GetTables().size(), V8ZRecentTables::kMaxTables);
    EXPECT_EQ(recent.GetTables().front(), 20);
    EXPECT_EQ(recent.GetTables().back(), 6);
}

TEST_F(RecentTablesTest, AStructureChangeDropsTablesThatWentAndPutsNewOnesFirstOnce)
{
    // The three calls below leave the list as 3,2,1, the starting point for the changes that
    // follow.
    fDatabase->SetTables({1, 2, 3});
    V8ZRecentTables recent;
    recent.Load(fDatabase.Get());
    recent.SetCurrentTable(1);
    recent.SetCurrentTable(2);
    recent.SetCurrentTable(3);
    EXPECT_FALSE(recent.Synchronize(fDatabase.Get(), 0, 3));   // same stamp, same current table

    fDatabase->SetTables({1, 3, 4});   // 2 went, 4 came
    // The new stamp makes the list compare itself with the structure: 3,2,1 loses 2, the new 4
    // goes in front for 4,3,1, and the current table 3 then moves first.
    EXPECT_TRUE(recent.Synchronize(fDatabase.Get(), 1, 3));
    EXPECT_EQ(Joined(recent.GetTables()), "3,4,1");   // 4 first, then the current table 3
    // A known table is not put in front again at the next change.
    EXPECT_TRUE(recent.Synchronize(fDatabase.Get(), 2, 1));
    // Only the current table 1 moves; had 4 been treated as new again, it would have come before
    // 3.
    EXPECT_EQ(Joined(recent.GetTables()), "1,3,4");
}
