// The structure information commands on a real engine base: table and
// field designation by numbers and by pointers, names and counts, the
// validity of numbers, field attributes, table properties, the data file
// state and the trigger state of a process outside triggers.
#include <gtest/gtest.h>

#include "../support/DataFixture.h"

namespace datatest {
namespace {

class StructureTest : public DataFixture {
protected:
    int Run(const char* inText) { return fHarness->Run(inText); }
    double Var(const char* inName) { return fHarness->Real(inName); }
};

TEST_F(StructureTest, NamesCountsAndPointers)
{
    ASSERT_EQ(Run("vLast:=Last table number\n"
                  "vName:=Table name(2)\n"
                  "vCount:=Count of fields(1)\n"
                  "vField:=Field name(1;3)\n"
                  "vFromPointer:=Count of fields(Field(2;1))\n"
                  "vTable:=Table(Field(1;3))\n"
                  "vNumber:=Field(Field(1;3))\n"
                  "vPointedName:=Table name(Table(2))\n"),
              0);
    EXPECT_EQ(Var("vLast"), 2);
    EXPECT_EQ(fHarness->Text("vName"), "Orders");
    EXPECT_EQ(Var("vCount"), 3);
    EXPECT_EQ(fHarness->Text("vField"), "Amount");
    EXPECT_EQ(Var("vFromPointer"), 1);
    EXPECT_EQ(Var("vTable"), 1);
    EXPECT_EQ(Var("vNumber"), 3);
    EXPECT_EQ(fHarness->Text("vPointedName"), "Orders");
}

TEST_F(StructureTest, BadNumbersRaise53)
{
    for (const char* line : {"vX:=Table name(3)\n", "vX:=Field name(1;4)\n", "vX:=Field name(0;1)\n",
                             "vX:=Count of fields(-1)\n"}) {
        EXPECT_EQ(Run(line), 53) << line;
    }
}

TEST_F(StructureTest, NumberValidity)
{
    struct Case {
        const char* fCode;
        bool fValid;
    };
    const Case cases[] = {
        {"vB:=Is table number valid(1)", true},      {"vB:=Is table number valid(2)", true},
        {"vB:=Is table number valid(0)", false},     {"vB:=Is table number valid(3)", false},
        {"vB:=Is table number valid(40000)", false}, {"vB:=Is field number valid(1;3)", true},
        {"vB:=Is field number valid(1;4)", false},   {"vB:=Is field number valid(1;0)", false},
        {"vB:=Is field number valid(2;2)", false},   {"vB:=Is field number valid(0;1)", false},
        {"vB:=Is field number valid(Field(2;1);1)", true},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(Run(c.fCode), 0) << c.fCode;
        EXPECT_EQ(fHarness->Bool("vB"), c.fValid) << c.fCode;
    }
}

TEST_F(StructureTest, FieldAttributesAndTableProperties)
{
    {
        DataCall c = Call();
        c.Long(1).Long(2).Variable("vKind").Variable("vLength").Variable("vIndexed").Variable("vUnique");
        EXPECT_TRUE(c.Run(258).empty());
    }
    EXPECT_EQ(Var("vKind"), CV_Long);
    EXPECT_TRUE(fHarness->Bool("vUnique"));
    {
        DataCall c = Call();
        c.Table(kClients).Variable("vInvisible").Variable("vOnNew").Variable("vOnSave").Variable("vOnDelete");
        EXPECT_TRUE(c.Run(687).empty());
    }
    EXPECT_FALSE(fHarness->Bool("vInvisible"));
    EXPECT_EQ(fHarness->Kind("vOnDelete"), CV_Bool);
    EXPECT_FALSE(fHarness->Bool("vOnNew"));
    EXPECT_EQ(Call().Long(1).Run(687), std::vector<int>{5});
}

TEST_F(StructureTest, DataFileAndTriggersOutsideTriggers)
{
    ASSERT_EQ(Run("vLocked:=Is database locked\n"
                  "vAction:=Trigger action\n"
                  "vLevel:=Trigger level\n"
                  "vA:=7\nvT:=8\nvR:=9\n"
                  "Trigger attributes(1;vA;vT;vR)\n"),
              0);
    EXPECT_FALSE(fHarness->Bool("vLocked"));
    EXPECT_EQ(Var("vAction"), 0);
    EXPECT_EQ(Var("vLevel"), 0);
    // A level above the depth leaves the outputs alone.
    EXPECT_EQ(Var("vA"), 7);
    EXPECT_EQ(Var("vT"), 8);
    EXPECT_EQ(Var("vR"), 9);
    fBase->CloseDataFile();
    ASSERT_EQ(Run("vLocked:=Is database locked\n"), 0);
    EXPECT_TRUE(fHarness->Bool("vLocked"));
}

}  // namespace
}  // namespace datatest
