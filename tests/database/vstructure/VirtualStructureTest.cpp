// The virtual structure over a real engine base: names, look-ups and
// iteration that fall back to the structure without titles, and the order,
// names and visibility that table and field titles give.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "../support/EngineTestBase.h"
#include "database/VDB8ZTableProxy.h"
#include "database/VDBVirtualStructure.h"
#include "platform/core/VError.h"
#include "platform/engine/DB8Z.h"

namespace ovak {
namespace {

// The type is the same for each field because these tests look at field names and numbers, not at
// values.
DB8ZFieldDef Def(const char* inName)
{
    DB8ZFieldDef d;
    d.fName = VString(inName);
    d.fType = DB8Z_Long;
    return d;
}

// Tables Alpha(1), Beta(2), Gamma(3), each with fields F1..F5.
class VirtualStructureTest : public ::testing::Test {
protected:
    // The tables are numbered in the order of creation, and the tests rely on it when they ask for
    // handles 1, 2 and 3.
    void SetUp() override
    {
        ASSERT_TRUE(enginetest::CreateEngineBase("vst", fDir, fBase, false));
        VError err = VE_OK;
        for (const char* name : {"Alpha", "Beta", "Gamma"}) {
            VRefPtr<CDB8ZTable> t(
                fBase->CreateTable(VString(name), {Def("F1"), Def("F2"), Def("F3"), Def("F4"), Def("F5")}, err),
                false);
            ASSERT_TRUE(t) << err;
        }
        ASSERT_TRUE(fDatabase.Open(fBase.Get()));
        // GetCritHandle and a walk without a structure are given no database, so the host database
        // has to be set before a test uses them.
        db_SetHostDatabase(fDatabase.Get());
    }

    // The host database is cleared before the database object is reset, so that the global setting
    // does not outlive what it points to.
    void TearDown() override
    {
        db_SetHostDatabase(nullptr);
        fDatabase.Reset();
        enginetest::CloseEngineBase(fBase, fDir);
    }

    // Collects the names the iterator gives until it has no table left. A null structure is
    // allowed and walks the real tables.
    static std::vector<std::string> TableWalk(const VVirtualStructure* inStructure)
    {
        std::vector<std::string> out;
        for (VVirtualTableIterator it(inStructure); it.GetTable() != nullptr; ++it) {
            VString name;
            it.GetTableName(name);
            out.push_back(name.ToStdString());
        }
        return out;
    }

    // The end is a position of 0, not a field number. The two differ once titles exist: with the
    // titles Five and Two, positions 1 and 2 hold fields 5 and 2.
    static std::vector<short> FieldWalk(VDB8ZTableProxy* inTable, const VVirtualStructure* inStructure)
    {
        std::vector<short> out;
        for (VVirtualFieldIterator it(inTable, inStructure); it.GetPosition() != 0; ++it)
            out.push_back(it.GetField());
        return out;
    }

    // The name starts out empty, so a table the structure does not name comes back as "".
    static std::string TableName(const VVirtualStructure& inStructure, VDB8ZTableProxy* inTable)
    {
        VString name;
        inStructure.GetTableName(inTable, name);
        return name.ToStdString();
    }

    static std::string FieldName(const VVirtualStructure& inStructure, VDB8ZTableProxy* inTable, short inField)
    {
        VString name;
        inStructure.GetFieldName(inTable, inField, name);
        return name.ToStdString();
    }

    std::string fDir;
    VRefPtr<CDB8ZBase> fBase;
    enginetest::EngineDatabase fDatabase;
};

TEST_F(VirtualStructureTest, WithoutTitlesEverythingIsTheStructure)
{
    VVirtualStructure none;
    EXPECT_FALSE(none.IsDefinedForTablesOrFields());
    const std::vector<std::string> names{"Alpha", "Beta", "Gamma"};
    EXPECT_EQ(TableWalk(&none), names);
    // No structure at all has to behave like one that defines nothing.
    EXPECT_EQ(TableWalk(nullptr), names);
    VDB8ZTableProxy* beta = GetCritHandle(2);
    EXPECT_EQ(TableName(none, beta), "Beta");
    EXPECT_EQ(FieldName(none, beta, 3), "F3");
    EXPECT_EQ(none.FindTableNoByVirtualName(VString("Gamma")), 3);
    EXPECT_EQ(none.FindFieldNoByVirtualName(beta, VString("F4")), 4);
    EXPECT_TRUE(none.IsFieldValid(beta, 5));
    EXPECT_FALSE(none.IsFieldValid(beta, 6));
    EXPECT_TRUE(none.IsTableVisible(beta, true));
    EXPECT_EQ(FieldWalk(beta, &none), (std::vector<short>{1, 2, 3, 4, 5}));
    EXPECT_EQ(FieldWalk(beta, nullptr), (std::vector<short>{1, 2, 3, 4, 5}));
    EXPECT_EQ(none.GetNthTable(3), GetCritHandle(3));
    // A null table is not visible, even though everything else is visible without titles.
    EXPECT_FALSE(none.IsTableVisible(nullptr, false));
}

TEST_F(VirtualStructureTest, TableTitlesGiveOrderNamesAndVisibility)
{
    VDB8ZTableProxy* alpha = GetCritHandle(1);
    VDB8ZTableProxy* beta = GetCritHandle(2);
    VDB8ZTableProxy* gamma = GetCritHandle(3);
    VVirtualStructure s;
    // Beta is left out and the other two are listed against their number order, so position,
    // number and name can be told apart below.
    ASSERT_TRUE(s.SetVirtualTables({{VString("Third"), gamma}, {VString("Alpha"), alpha}}));
    EXPECT_TRUE(s.IsDefinedForTablesOrFields());
    EXPECT_EQ(TableWalk(&s), (std::vector<std::string>{"Third", "Alpha"}));
    EXPECT_EQ(s.GetNthTable(1), gamma);
    // Two titles give two positions, so the third is null although the base has three tables.
    EXPECT_EQ(s.GetNthTable(3), nullptr);
    // Position 2 is the last one, and 0 marks the end. A negative position also gives 0 instead of
    // starting the walk.
    EXPECT_EQ(s.GetNextTableIndex(2), 0);
    EXPECT_EQ(s.GetNextTableIndex(-1), 0);

    // The table without title is hidden and nameless.
    EXPECT_EQ(TableName(s, beta), "");
    EXPECT_EQ(FieldName(s, beta, 1), "");
    EXPECT_FALSE(s.IsTableVisible(beta, false));
    EXPECT_FALSE(s.IsFieldValid(beta, 1));
    EXPECT_EQ(s.FindTableNoByVirtualName(VString("Beta")), 0);
    EXPECT_EQ(s.FindTableNoByVirtualName(VString("Gamma")), 0);   // only by its title
    // The result is the table's number in the base, 3, and not its position in the titles, which
    // is 1.
    EXPECT_EQ(s.FindTableNoByVirtualName(VString("Third")), 3);
    EXPECT_EQ(s.FindTableNoByVirtualName(VString("Alpha")), 1);
    EXPECT_EQ(s.FindFieldNoByVirtualName(beta, VString("F1")), 0);
    EXPECT_TRUE(s.IsTableVisible(gamma, true));
    // A titled table without field titles walks its fields by number.
    EXPECT_EQ(FieldWalk(gamma, &s), (std::vector<short>{1, 2, 3, 4, 5}));
    EXPECT_TRUE(FieldWalk(beta, &s).empty());

    // An empty title shows the structure name.
    ASSERT_TRUE(s.SetVirtualTables({{VString(), gamma}}));
    EXPECT_EQ(TableName(s, gamma), "Gamma");
    // The new list replaces the old one as a whole: Alpha, titled before, is gone from the walk.
    EXPECT_EQ(TableWalk(&s), std::vector<std::string>{"Gamma"});

    // No entries: tables stay defined and none is visible.
    ASSERT_TRUE(s.SetVirtualTables({}));
    // An empty list is not the same as no list. It counts as defined, so look-ups do not fall back
    // to the structure and all tables are hidden.
    EXPECT_TRUE(s.IsDefinedForTablesOrFields());
    EXPECT_TRUE(TableWalk(&s).empty());
    EXPECT_FALSE(s.IsTableVisible(gamma, false));
}

TEST_F(VirtualStructureTest, FieldTitlesGiveTheirOrderAndSurviveRetitling)
{
    VDB8ZTableProxy* alpha = GetCritHandle(1);
    VDB8ZTableProxy* beta = GetCritHandle(2);
    // The test keeps its own reference to the titles, because it later compares the pointer to
    // show that they are shared.
    VRefPtr<VectorOfStVirtualField> fields(new VectorOfStVirtualField, false);
    fields->fFields = {{VString("Five"), 5}, {VString("Two"), 2}};
    VVirtualStructure s;
    ASSERT_TRUE(s.SetVirtualFields(beta, fields.Get()));
    // A virtual table with an empty title: the structure name shows; the
    // structure's tables are not defined, so the others keep their names.
    EXPECT_EQ(TableName(s, beta), "Beta");
    EXPECT_EQ(TableName(s, alpha), "Alpha");
    // The walk follows the titles, 5 before 2, and leaves out the fields without one.
    EXPECT_EQ(FieldWalk(beta, &s), (std::vector<short>{5, 2}));
    EXPECT_EQ(FieldName(s, beta, 5), "Five");
    EXPECT_EQ(FieldName(s, beta, 1), "");
    EXPECT_FALSE(s.IsFieldValid(beta, 1));
    EXPECT_TRUE(s.IsFieldValid(beta, 2));
    // Titles are found without regard to case: "two" finds "Two". The structure name F2 is not
    // accepted, although field 2 is the one titled.
    EXPECT_EQ(s.FindFieldNoByVirtualName(beta, VString("two")), 2);
    EXPECT_EQ(s.FindFieldNoByVirtualName(beta, VString("F2")), 0);
    // Alpha has no field titles and its tables are not restricted, so its fields still come by
    // number.
    EXPECT_EQ(FieldWalk(alpha, &s), (std::vector<short>{1, 2, 3, 4, 5}));

    // Table titles keep the field titles of a table that had them.
    ASSERT_TRUE(s.SetVirtualTables({{VString("B"), beta}}));
    EXPECT_EQ(TableName(s, beta), "B");
    // Retitling the table must carry its field titles over, with their order; otherwise this walk
    // would give 1 to 5.
    EXPECT_EQ(FieldWalk(beta, &s), (std::vector<short>{5, 2}));
    VRefPtr<VVirtualTable> vt(s.RetainVirtualTable(beta), false);
    ASSERT_TRUE(vt);
    EXPECT_EQ(vt->GetFieldTitles(), fields.Get());   // shared, not copied
    VString name;
    VVirtualFieldIterator it(beta, &s);
    // The iterator stands on the first title as soon as it is made, so no step is needed before
    // reading the name.
    it.GetFieldName(name);
    EXPECT_EQ(name, "Five");

    // New field titles replace the virtual table in place, title kept.
    VRefPtr<VectorOfStVirtualField> other(new VectorOfStVirtualField, false);
    other->fFields = {{VString("Three"), 3}};
    ASSERT_TRUE(s.SetVirtualFields(beta, other.Get()));
    EXPECT_EQ(TableName(s, beta), "B");
    EXPECT_EQ(FieldWalk(beta, &s), std::vector<short>{3});
    // A count of 1 shows that the entry for Beta was replaced and not added a second time.
    EXPECT_EQ(s.CountVirtualTables(), 1);
}

}  // namespace
}  // namespace ovak
