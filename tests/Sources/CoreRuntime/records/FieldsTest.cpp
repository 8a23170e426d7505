// Fields of the current record in method text: read as operands, written
// as assignment targets (whole value, character, element), passed to
// commands as table and field references, and reached through pointers,
// on a real engine base.
#include <gtest/gtest.h>

#include "../support/DataFixture.h"

namespace {

class FieldsInMethods : public datatest::DataFixture {
protected:
    int Run(const std::string& inText) { return fHarness->Run(inText); }
    double Real(const char* inName) { return fHarness->Real(inName); }
    std::string Text(const char* inName) { return fHarness->Text(inName); }
};

TEST_F(FieldsInMethods, CreateWriteSaveAndReadBack)
{
    ASSERT_EQ(Run("Create new record([Clients])\n"
                  "[Clients]Name:=\"Ann\"\n"
                  "[Clients]Code:=7\n"
                  "[Clients]Amount:=2.5\n"
                  "Save current record([Clients])\n"
                  "vName:=[Clients]Name\n"
                  "vCode:=[Clients]Code\n"
                  "vSum:=[Clients]Code+[Clients]Amount*2\n"
                  "vCount:=Records in table([Clients])\n"),
              0);
    EXPECT_EQ(Text("vName"), "Ann");
    // A long integer field reads as a real; evaluation stays left to right.
    EXPECT_EQ(fHarness->Kind("vCode"), CV_Real);
    EXPECT_EQ(Real("vCode"), 7);
    EXPECT_EQ(Real("vSum"), 19);
    EXPECT_EQ(Real("vCount"), 1);
    EXPECT_EQ(CurrentName(), "Ann");   // the table context holds what the method wrote
}

TEST_F(FieldsInMethods, LoopOverTheSelectionReadsEachRecord)
{
    AddClient("Ann", 1, 10);
    AddClient("Bob", 2, 20.5);
    AddClient("Cid", 3, 30);
    ASSERT_EQ(Run("Select all records([Clients])\n"
                  "Go to first record([Clients])\n"
                  "vTotal:=0\n"
                  "vNames:=\"\"\n"
                  "For ($i;1;Records in selection([Clients]))\n"
                  "vTotal:=vTotal+[Clients]Amount\n"
                  "vNames:=vNames+[Clients]Name[[1]]\n"
                  "Go to next record([Clients])\n"
                  "End for\n"),
              0);
    EXPECT_EQ(Real("vTotal"), 60.5);
    EXPECT_EQ(Text("vNames"), "ABC");
}

TEST_F(FieldsInMethods, CharacterAndElementTargets)
{
    AddClient("Ann", 1, 10);
    ASSERT_EQ(Run("Select all records([Clients])\n"
                  "Go to first record([Clients])\n"
                  "[Clients]Name[[1]]:=\"D\"\n"
                  "[Clients]Name{1}:=\"o\"\n"
                  "vName:=[Clients]Name\n"),
              0);
    // An element index in braces is 0-based: {1} is the second character.
    EXPECT_EQ(Text("vName"), "Don");
    // A character outside the text: 53, the field unchanged.
    EXPECT_EQ(Run("[Clients]Name[[9]]:=\"x\"\n"), 53);
    EXPECT_EQ(CurrentName(), "Don");
}

TEST_F(FieldsInMethods, NoRecordLoadedReadsEmptyAndStoresNothing)
{
    // With no current record the table context's null record answers empty
    // values of the field's kind and drops what is written.
    ASSERT_EQ(Run("vName:=[Clients]Name\n"
                  "vAmount:=[Clients]Amount\n"
                  "[Clients]Name:=\"Lost\"\n"
                  "vAfter:=[Clients]Name\n"
                  "vCount:=Records in table([Clients])\n"),
              0);
    EXPECT_EQ(Text("vName"), "");
    EXPECT_EQ(Real("vAmount"), 0);
    EXPECT_EQ(Text("vAfter"), "");
    EXPECT_EQ(Real("vCount"), 0);
}

TEST_F(FieldsInMethods, FieldAndTablePointers)
{
    AddClient("Ann", 1, 10);
    ASSERT_EQ(Run("Select all records([Clients])\n"
                  "Go to first record([Clients])\n"
                  "$p:=->[Clients]Name\n"
                  "vRead:=$p->\n"
                  "$p->:=\"Zed\"\n"
                  "vAfter:=[Clients]Name\n"
                  "$t:=->[Clients]\n"
                  "vSame:=($t=->[Clients])\n"),
              0);
    EXPECT_EQ(Text("vRead"), "Ann");
    EXPECT_EQ(Text("vAfter"), "Zed");
    EXPECT_EQ(CurrentName(), "Zed");
    EXPECT_TRUE(fHarness->Bool("vSame"));
}

TEST_F(FieldsInMethods, FieldParametersOfCommands)
{
    AddClient("Ann", 1, 10);
    AddClient("Bob", 2, 32);
    ASSERT_EQ(Run("Select all records([Clients])\n"
                  "vSum:=Sum([Clients]Amount)\n"
                  "vMax:=Maximum([Clients]Code)\n"),
              0);
    EXPECT_EQ(Real("vSum"), 42);
    EXPECT_EQ(Real("vMax"), 2);
    // A field where only a table fits, and a table where a field is needed.
    EXPECT_NE(Run("Select all records([Clients]Name)\n"), 0);
    EXPECT_NE(Run("vSum:=Sum([Clients])\n"), 0);
}

TEST_F(FieldsInMethods, ValueThatDoesNotFitTheField)
{
    AddClient("Ann", 1, 10);
    ASSERT_EQ(Run("Select all records([Clients])\nGo to first record([Clients])\n"), 0);
    const int err = Run("[Clients]Amount:=!2020-01-02!\n");
    EXPECT_EQ(err, 18);   // the record refuses the kind: not assignable
    EXPECT_EQ(Run("vA:=[Clients]Amount\n"), 0);
    EXPECT_EQ(Real("vA"), 10);
}

}  // namespace
