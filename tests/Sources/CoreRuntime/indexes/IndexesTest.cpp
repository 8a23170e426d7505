// The index commands on a real engine base: an index on one field created
// and deleted (with and without "*"), refused types, a named index on
// several fields created from a pointer array and deleted by name, and an
// index deleted through a field pointer.
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace datatest
