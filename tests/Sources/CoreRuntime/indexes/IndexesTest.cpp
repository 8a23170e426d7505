// The index commands on a real engine base: an index on one field created
// and deleted (with and without "*"), refused types, a named index on
// several fields created from a pointer array and deleted by name, and an
// index deleted through a field pointer; index maintenance paused and
// resumed.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "../support/DataFixture.h"

namespace datatest {
namespace {

constexpr int16_t kName = 1;
constexpr int16_t kAmount = 3;

class IndexesTest : public DataFixture {
protected:
    bool Indexed(int16_t inField)
    {
        ovak::VRefPtr<ovak::CDB8ZTable> t(fBase->RetainTable(kClients), false);
        return t && t->GetField(inField)->IsIndexed();
    }
    bool SetIndex(int16_t inField, bool inOn, bool inStar = false)
    {
        DataCall c = Call();
        c.Field(kClients, inField).Bool(inOn);
        if (inStar)
            c.Star();
        EXPECT_TRUE(c.Run(344).empty());
        return OK();
    }
    bool SetIndexType(int16_t inField, int32_t inType)
    {
        DataCall c = Call();
        EXPECT_TRUE(c.Field(kClients, inField).Long(inType).Run(344).empty());
        return OK();
    }
};

TEST_F(IndexesTest, OneFieldCreatedAndDeleted)
{
    ASSERT_FALSE(Indexed(kName));
    EXPECT_TRUE(SetIndex(kName, true));
    EXPECT_TRUE(Indexed(kName));
    EXPECT_TRUE(SetIndex(kName, false, true));
    EXPECT_FALSE(Indexed(kName));
    EXPECT_TRUE(SetIndexType(kAmount, 0));
    EXPECT_TRUE(Indexed(kAmount));
    EXPECT_TRUE(SetIndex(kAmount, false));
    EXPECT_FALSE(Indexed(kAmount));
}

TEST_F(IndexesTest, RefusedTypesLeaveTheIndexAlone)
{
    EXPECT_TRUE(SetIndex(kName, true));
    EXPECT_FALSE(SetIndexType(kName, -2));
    EXPECT_TRUE(Indexed(kName));
    EXPECT_FALSE(SetIndexType(kAmount, -1));   // keyword indexes are not served
    EXPECT_FALSE(Indexed(kAmount));
    // A table where the field belongs: error 2.
    DataCall c = Call();
    EXPECT_EQ(c.Table(kClients).Bool(true).Run(344), std::vector<int>{2});
}

TEST_F(IndexesTest, CompositeByNameAndDropByPointer)
{
    EXPECT_TRUE(Call().Table(kClients).Run(46).empty());
    const int32_t before = fBase->CountIndexes();
    ASSERT_EQ(fHarness->Run("Declare pointer array(aP;2)\n"
                            "aP{1}:=Field(1;1)\naP{2}:=Field(1;3)\n"
                            "Create index(aP;0;\"byNameAmount\")\nvCreated:=OK\n"
                            "Create index(aP;-1;\"words\")\nvKeywordTwo:=OK\n"
                            "Declare pointer array(aE;0)\n"
                            "Create index(aE;0;\"none\")\nvEmpty:=OK\n"),
              0);
    EXPECT_EQ(fHarness->Real("vCreated"), 1);
    EXPECT_EQ(fHarness->Real("vKeywordTwo"), 0);
    EXPECT_EQ(fHarness->Real("vEmpty"), 0);
    EXPECT_EQ(fBase->CountIndexes(), before + 1);

    ASSERT_EQ(fHarness->Run("Drop index(\"byNameAmount\")\nvDropped:=OK\n"
                            "Drop index(\"byNameAmount\")\nvAgain:=OK\n"),
              0);
    EXPECT_EQ(fHarness->Real("vDropped"), 1);
    EXPECT_EQ(fHarness->Real("vAgain"), 0);
    EXPECT_EQ(fBase->CountIndexes(), before);

    EXPECT_TRUE(SetIndex(kAmount, true));
    ASSERT_EQ(fHarness->Run("Drop index(Field(1;3))\nvByPointer:=OK\n"), 0);
    EXPECT_EQ(fHarness->Real("vByPointer"), 1);
    EXPECT_FALSE(Indexed(kAmount));
}

// The names of the indexes the data file holds on the Clients table, read
// through a connection of its own.
std::vector<std::string> DataFileIndexes(const std::string& inPath)
{
    std::vector<std::string> names;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(inPath.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type='index' AND tbl_name='Clients'", -1, &st,
                               nullptr) == SQLITE_OK) {
            while (sqlite3_step(st) == SQLITE_ROW)
                names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
            sqlite3_finalize(st);
        }
    }
    sqlite3_close(db);
    return names;
}

TEST_F(IndexesTest, PausedIndexesLeaveTheDataFileAndComeBack)
{
    // Without a table or a default table: error 5.
    EXPECT_EQ(Call().RunHandler(1293), std::vector<int>{5});
    EXPECT_TRUE(SetIndex(kName, true));
    AddClient("Ann", 1, 10);
    AddClient("Bob", 2, 20);
    const size_t withIndexes = DataFileIndexes(fDir + "/d.8zd").size();
    ASSERT_GE(withIndexes, 2u);   // the Name index and the unique Code index

    ASSERT_EQ(fHarness->Run("Pause indexes([Clients])\n"), 0);
    ovak::VRefPtr<ovak::CDB8ZTable> t(fBase->RetainTable(kClients), false);
    EXPECT_TRUE(t->AreIndexesPaused());
    // Only the unique index stays, so uniqueness is still kept.
    const std::vector<std::string> paused = DataFileIndexes(fDir + "/d.8zd");
    ASSERT_EQ(paused.size(), withIndexes - 1);
    EXPECT_EQ(paused[0].rfind("db8z_u_", 0), 0u) << paused[0];
    ASSERT_EQ(fHarness->Run("Create new record([Clients])\n[Clients]Name:=\"Bob\"\n[Clients]Code:=3\n"
                            "Save current record([Clients])\n"
                            "Query by formula([Clients];[Clients]Name=\"Bob\")\nvFound:=Records in selection([Clients])\n"),
              0);
    EXPECT_EQ(fHarness->Real("vFound"), 2);

    // Resuming builds the indexes again, also over the records added.
    ASSERT_EQ(fHarness->Run("Resume indexes([Clients];*)\n"
                            "Query by formula([Clients];[Clients]Name=\"Bob\")\nvFound:=Records in selection([Clients])\n"),
              0);
    EXPECT_FALSE(t->AreIndexesPaused());
    EXPECT_EQ(DataFileIndexes(fDir + "/d.8zd").size(), withIndexes);
    EXPECT_EQ(fHarness->Real("vFound"), 2);
}

}  // namespace
}  // namespace datatest
