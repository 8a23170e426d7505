// Tables a data file holds and its structure lacks: an older copy of the
// structure opens a data file that a newer one filled. The data file keeps
// each table's definition beside its rows, so the table comes back with its
// UUID, its field kinds and its records; a dropped table takes its rows and
// leaves nothing to take up.
#include <filesystem>

#include "EngineFixture.h"

namespace ovak::test {
namespace {

namespace fs = std::filesystem;

TEST_F(EngineTest, ATableTheStructureLacksIsTakenUpAgainFromTheDataFile)
{
    VError err;
    auto base = Adopt(CDB8ZManager::Get()->CreateBase(Path("s.8zb"), nullptr, err));
    ASSERT_TRUE(base) << err;
    ASSERT_TRUE(Adopt(base->CreateTable(VString("People"), PeopleFields(), err))) << err;
    base->Close();
    base = nullptr;
    for (const char* side : {"", "-wal"})
        if (fs::exists(fDir + "/s.8zb" + side))
            fs::copy_file(fDir + "/s.8zb" + side, fDir + "/older.8zb" + side);

    base = Adopt(CDB8ZManager::Get()->OpenBase(Path("s.8zb"), 0, true, err));
    ASSERT_TRUE(base) << err;
    std::vector<DB8ZFieldDef> fields(3);
    fields[0].fName = "Num";
    fields[1].fName = "Label";
    fields[1].fType = DB8Z_String;
    fields[1].fLimitingLength = 40;
    fields[2].fName = "When";
    fields[2].fType = DB8Z_Time;
    auto orders = Adopt(base->CreateTable(VString("Orders"), fields, err));
    ASSERT_TRUE(orders) << err;
    const VUUID id = orders->GetUUID();
    ASSERT_EQ(base->CreateDataFile(Path("d.8zd")), VE_OK);
    {
        auto context = Adopt(base->NewContext());
        for (int i = 1; i <= 3; ++i) {
            auto r = Adopt(orders->NewRecord(context.Get(), err));
            ASSERT_TRUE(r) << err;
            ASSERT_EQ(r->SetFieldValue(1, VLong(i)), VE_OK);
            ASSERT_EQ(r->Save(), VE_OK);
        }
    }
    orders = nullptr;
    base->Close();
    base = nullptr;

    auto older = Adopt(CDB8ZManager::Get()->OpenBase(Path("older.8zb"), 0, true, err));
    ASSERT_TRUE(older) << err;
    ASSERT_EQ(older->OpenDataFile(Path("d.8zd"), true), VE_OK);
    std::vector<VString> names;
    ASSERT_EQ(older->GetTablesToResurrect(names), VE_OK);
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0].ToStdString(), "Orders");
    // A table the structure has, or none of that name, is not taken up.
    for (const char* name : {"People", "Nowhere"}) {
        EXPECT_NE(older->ResurrectTable(VString(name)), VE_OK) << name;
        VErrorContext::Current().Clear();
    }
    EXPECT_EQ(older->CountTables(), 1);

    ASSERT_EQ(older->ResurrectTable(VString("Orders")), VE_OK);
    auto back = Adopt(older->RetainTableByName(VString("Orders")));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->GetUUID(), id);
    ASSERT_EQ(back->CountFields(), 3);
    EXPECT_EQ(back->GetField(2)->GetTyp(), DB8Z_String);
    EXPECT_EQ(back->GetField(3)->GetTyp(), DB8Z_Time);   // a column of integers, yet a time again
    auto context = Adopt(older->NewContext());
    EXPECT_EQ(back->CountRecords(context.Get(), err), 3);
    ASSERT_EQ(older->GetTablesToResurrect(names), VE_OK);
    EXPECT_TRUE(names.empty());

    // Dropped, its rows go: nothing is left to take up again.
    context = nullptr;
    ASSERT_EQ(older->DropTable(back.Get()), VE_OK);
    ASSERT_EQ(older->GetTablesToResurrect(names), VE_OK);
    EXPECT_TRUE(names.empty());
    older->Close();
}

// The structure file is lost: a new one is made from the data file's
// definitions, and the data file opens with it, its records all there.
TEST_F(EngineTest, AStructureIsRebuiltFromTheDefinitionsItsDataFileKeeps)
{
    VError err;
    auto base = Adopt(CDB8ZManager::Get()->CreateBase(Path("s.8zb"), nullptr, err));
    ASSERT_TRUE(base) << err;
    auto people = Adopt(base->CreateTable(VString("People"), PeopleFields(), err));
    ASSERT_TRUE(people) << err;
    ASSERT_EQ(base->CreateDataFile(Path("d.8zd")), VE_OK);
    const VUUID structure = base->GetUUID(), table = people->GetUUID();
    {
        auto context = Adopt(base->NewContext());
        for (int i = 1; i <= 4; ++i) {
            auto r = Adopt(people->NewRecord(context.Get(), err));
            ASSERT_TRUE(r) << err;
            ASSERT_EQ(r->SetFieldValue(kLong, VLong(i)), VE_OK);
            ASSERT_EQ(r->Save(), VE_OK);
        }
    }
    people = nullptr;
    base->Close();
    base = nullptr;

    // Refused: the structure file exists, or the file holds no definitions.
    EXPECT_NE(CDB8ZManager::Get()->RebuildStructureFromData(Path("d.8zd"), Path("s.8zb")), VE_OK);
    EXPECT_NE(CDB8ZManager::Get()->RebuildStructureFromData(Path("s.8zb"), Path("none.8zb")), VE_OK);
    EXPECT_FALSE(fs::exists(fDir + "/none.8zb"));
    VErrorContext::Current().Clear();

    ASSERT_EQ(CDB8ZManager::Get()->RebuildStructureFromData(Path("d.8zd"), Path("rebuilt.8zb")), VE_OK);
    auto rebuilt = Adopt(CDB8ZManager::Get()->OpenBase(Path("rebuilt.8zb"), 0, true, err));
    ASSERT_TRUE(rebuilt) << err;
    EXPECT_EQ(rebuilt->GetUUID(), structure);
    ASSERT_EQ(rebuilt->CountTables(), 1);
    auto back = Adopt(rebuilt->RetainTable(1));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->GetUUID(), table);
    ASSERT_EQ(back->CountFields(), int16_t(PeopleFields().size()));
    for (int16_t n = 1; n <= back->CountFields(); ++n)
        EXPECT_EQ(back->GetField(n)->GetTyp(), PeopleFields()[size_t(n - 1)].fType) << n;
    ASSERT_EQ(rebuilt->OpenDataFile(Path("d.8zd"), true), VE_OK);
    auto context = Adopt(rebuilt->NewContext());
    EXPECT_EQ(back->CountRecords(context.Get(), err), 4);
    context = nullptr;
    rebuilt->Close();
}

}   // namespace
}   // namespace ovak::test
