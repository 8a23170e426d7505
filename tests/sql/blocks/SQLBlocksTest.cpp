// Begin SQL/End SQL blocks in methods run headless: parameters bound from
// variables and arrays (one execution per element), INTO variables and
// arrays loaded from the result, the errors and their OK, the session's
// life across blocks, nested blocks refused, and the data checked with the
// sqlite3 command-line tool.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include "../../Sources/CoreRuntime/support/DataFixture.h"
#include "database/V8ZDatabase_engine.h"
#include "interpreter/context/VDBLanguageContext_interpreted.h"
#include "platform/core/VTime.h"
#include "platform/engine/DB8ZSQLServer.h"
#include "sql/detail/VBeginEndSQLSession.h"
#include "sql/VSQLBlocks.h"
#include "tests/support/ChildProcess.h"

namespace datatest {
namespace {

// Installed before the shared language definition initializes.
const bool sInstalled = [] {
    sql_InstallCommands();
    return true;
}();

std::string SQLiteTool(const std::string& inFile, const std::string& inSQL)
{
    int status = -1;
    std::string text = testsupport::ChildOutput({{"sqlite3", "-readonly", inFile, inSQL}}, &status);
    return status == 0 ? text : "!";
}

class SQLBlocksTest : public DataFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(sInstalled);
        DataFixture::SetUp();
        // Raised errors go to an error-catching method, so the code goes on.
        fHarness->AddMethod("catch", "<>errors:=<>errors+1");
        ASSERT_EQ(fHarness->Run("<>errors:=0"), 0);
        fHarness->Context().SetOnErrorMethod(ovak::VString("catch"));
    }
    int Run(const std::string& inText) { return fHarness->Run(inText); }
    std::string Tool(const std::string& inSQL) { return SQLiteTool(fDir + "/d.8zd", inSQL); }
    // The last error the running code raised: its number and text.
    std::pair<int64_t, std::string> LastError()
    {
        const auto& errors = fHarness->Context().GetLastErrors();
        if (errors.empty())
            return {0, ""};
        const ovak::VErrorBase* e = errors.front().Get();
        return {int64_t(e->GetError()), e->GetMessage().ToStdString()};
    }
    bool HasSession()
    {
        ovak::VRefPtr<VBeginEndSQLSession> s(sql_RetainBeginEndSQLSession(&fHarness->Context()), false);
        return bool(s);
    }
};

TEST_F(SQLBlocksTest, ArrayParametersInsertOncePerElementAndIntoArraysReadBack)
{
    ASSERT_EQ(Run("Declare text array(aName;3)\n"
                  "Declare longint array(aCode;3)\n"
                  "aName{1}:=\"ann\"\naName{2}:=\"bob\"\naName{3}:=\"x'); DROP TABLE Clients; --\"\n"
                  "aCode{1}:=1\naCode{2}:=2\naCode{3}:=3\n"
                  "Begin SQL\n"
                  "INSERT INTO Clients (Name, Code, Amount) VALUES (:aName, :aCode, 1.5);\n"
                  "End SQL\n"
                  "vOK:=OK\n"
                  "vMin:=2\n"
                  "Declare text array(aOutName;0)\nDeclare longint array(aOutCode;9)\n"
                  "Begin SQL\n"
                  "SELECT Name, Code FROM Clients WHERE Code >= :vMin ORDER BY Code INTO :aOutName, :aOutCode;\n"
                  "End SQL\n"
                  "vCount:=Array length(aOutCode)\n"
                  "vSecond:=aOutName{2}\n"
                  "vFirst:=aOutCode{1}\n"),
              0);
    EXPECT_EQ(fHarness->Real("vOK"), 1);
    EXPECT_EQ(Tool("SELECT group_concat(Name, '|') FROM Clients;"), "ann|bob|x'); DROP TABLE Clients; --\n");
    EXPECT_EQ(fHarness->Real("vCount"), 2);
    EXPECT_EQ(fHarness->Real("vFirst"), 2);
    EXPECT_EQ(fHarness->Text("vSecond"), "x'); DROP TABLE Clients; --");
    EXPECT_FALSE(HasSession()) << "End SQL closes the block's session";
}

TEST_F(SQLBlocksTest, ArrayParametersOfEachKindInsertTheirElementsUnchanged)
{
    // Longint, real and text arrays, and an integer array beside a text
    // array: every element reaches its row as it stands, extremes, empty
    // and non-ASCII texts included.
    ASSERT_EQ(Run("Declare text array(aName;4)\nDeclare longint array(aCode;4)\nDeclare real array(aAmount;4)\n"
                  "aName{1}:=\"ann\"\naName{2}:=\"\"\naName{3}:=\"\u00e9t\u00e9 \u2713\"\naName{4}:=\"x\"\n"
                  "aCode{1}:=-2147483648\naCode{2}:=0\naCode{3}:=2147483647\naCode{4}:=7\n"
                  "aAmount{1}:=-0.5\naAmount{2}:=1e+300\naAmount{3}:=3.25\naAmount{4}:=0\n"
                  "Begin SQL\n"
                  "INSERT INTO Clients (Name, Code, Amount) VALUES (:aName, :aCode, :aAmount);\n"
                  "End SQL\n"
                  "vOK:=OK\n"
                  "Declare integer array(aSmall;2)\nDeclare text array(aLabel;2)\n"
                  "aSmall{1}:=-5\naSmall{2}:=32767\naLabel{1}:=\"s1\"\naLabel{2}:=\"s2\"\n"
                  "Begin SQL\n"
                  "INSERT INTO Clients (Name, Code) VALUES (:aLabel, :aSmall);\n"
                  "End SQL\n"
                  "vOK2:=OK\n"),
              0);
    EXPECT_EQ(fHarness->Real("vOK"), 1);
    EXPECT_EQ(fHarness->Real("vOK2"), 1);
    EXPECT_EQ(Tool("SELECT group_concat(quote(Name) || ',' || Code || ',' || quote(Amount), '|') FROM Clients;"),
              "'ann',-2147483648,-0.5|'',0,1.0e+300|'\u00e9t\u00e9 \u2713',2147483647,3.25|'x',7,0.0|"
              "'s1',-5,NULL|'s2',32767,NULL\n");
}

TEST_F(SQLBlocksTest, AnArrayInsertStopsAtItsFirstFailingElement)
{
    // Code is unique: the third element fails, the two before it stay (no
    // transaction holds them), the fourth is not run; in a transaction
    // rolled back afterwards none stays.
    const std::string block = "Declare longint array(aCode;4)\naCode{1}:=1\naCode{2}:=2\naCode{3}:=1\naCode{4}:=4\n"
                              "Begin SQL\nINSERT INTO Clients (Code) VALUES (:aCode);\nEnd SQL\nvOK:=OK\n";
    ASSERT_EQ(Run(block), 0);
    EXPECT_EQ(fHarness->Real("vOK"), 0);
    EXPECT_EQ(LastError().first, int64_t(ovak::MakeSQLSError(1251)));
    EXPECT_FALSE(HasSession());
    EXPECT_EQ(Tool("SELECT group_concat(Code) FROM Clients;"), "1,2\n");
    ASSERT_EQ(Run("Begin SQL\nDELETE FROM Clients;\nEnd SQL\nStart transaction\n" + block + "Roll back transaction\n"),
              0);
    EXPECT_EQ(fHarness->Real("vOK"), 0);
    EXPECT_EQ(Tool("SELECT count(*) FROM Clients;"), "0\n");
}

TEST_F(SQLBlocksTest, ScalarsNullsAndAnEmptyResult)
{
    AddClient("ann", 1, 2.5);
    ASSERT_EQ(Run("vCode:=1\n"
                  "Begin SQL\n"
                  "SELECT Name, Amount, Code * 10 FROM Clients WHERE Code = :vCode INTO :vName, :vAmount, :vTen\n"
                  "End SQL\n"
                  "vKept:=\"kept\"\n"
                  "Begin SQL\n"
                  "SELECT Name FROM Clients WHERE Code = 99 INTO :vKept\n"
                  "End SQL\n"
                  "Declare longint array(aNone;4)\n"
                  "Begin SQL\n"
                  "SELECT Code FROM Clients WHERE Code = 99 INTO :aNone\n"
                  "End SQL\n"
                  "vNone:=Array length(aNone)\n"
                  "Declare longint array(aNull;0)\n"
                  "Declare text array(aNullText;0)\n"
                  "Begin SQL\n"
                  "SELECT NULL, NULL FROM Clients INTO :aNull, :aNullText\n"
                  "End SQL\n"
                  "vNullLong:=aNull{1}\n"
                  "vNullText:=aNullText{1}\n"
                  "vNullCount:=Array length(aNullText)\n"),
              0);
    EXPECT_EQ(fHarness->Text("vName"), "ann");
    EXPECT_EQ(fHarness->Real("vAmount"), 2.5);
    EXPECT_EQ(fHarness->Real("vTen"), 10);
    EXPECT_EQ(fHarness->Text("vKept"), "kept");
    EXPECT_EQ(fHarness->Real("vNone"), 0);
    EXPECT_EQ(fHarness->Real("vNullCount"), 1);
    EXPECT_EQ(fHarness->Real("vNullLong"), 0);
    EXPECT_EQ(fHarness->Text("vNullText"), "");
    // NULLs between values, into arrays that held other values: each NULL
    // row is its element's empty value, its neighbours keep their rows.
    AddClient("bob", 2, 4.5);
    AddClient("cy", 3, 6.5);
    ASSERT_EQ(
        Run("Declare text array(aMixName;5)\nDeclare real array(aMixAmount;5)\n"
            "Declare longint array(aMixCode;5)\n"
            "For ($i;1;5)\naMixName{$i}:=\"old\"\naMixAmount{$i}:=9\naMixCode{$i}:=9\nEnd for\n"
            "Begin SQL\n"
            "SELECT CASE WHEN Code = 2 THEN NULL ELSE Name END, CASE WHEN Code = 2 THEN NULL ELSE Amount END,"
            " CASE WHEN Code = 2 THEN NULL ELSE Code END FROM Clients ORDER BY Code"
            " INTO :aMixName, :aMixAmount, :aMixCode\n"
            "End SQL\n"
            "vMix:=Value to text(Array length(aMixName))+\":\"\n"
            "For ($i;1;Array length(aMixName))\n"
            "vMix:=vMix+aMixName{$i}+\"/\"+Value to text(aMixAmount{$i})+\"/\"+Value to text(aMixCode{$i})+\";\"\n"
            "End for\n"),
        0);
    EXPECT_EQ(fHarness->Text("vMix"), "3:ann/2.5/1;/0/0;cy/6.5/3;");
}

// A scalar INTO variable takes a value of its own kind as it converts; a
// value that does not convert (a number for a text) goes into a variable no
// declaration typed with its own kind, and a declared one refuses it with
// the write error, keeping what it held.
TEST_F(SQLBlocksTest, AScalarVariableTakesAValueOfAnotherKindUnlessItsDeclarationRefusesIt)
{
    AddClient("ann", 1, 2.5);
    AddClient("bob", 2, 4.5);
    const struct {
        const char* fName;
        const char* fSetUp;
        const char* fColumn;
        double fOK;
        const char* fHeld;   // value and value type
    } cases[] = {
        {"vText1", "vText1:=\"old\"", "Code", 1, "2/9"},
        {"vText2", "vText2:=\"old\"", "Amount", 1, "4.5/1"},
        {"vText3", "Declare text(vText3)\nvText3:=\"old\"", "Code", 0, "old/2"},
        {"vLong4", "Declare longint(vLong4)\nvLong4:=1", "Amount", 1, "4/9"},
        {"vLong5", "Declare longint(vLong5)\nvLong5:=1", "Name", 0, "1/9"},
        {"vText6", "Declare text(vText6)", "Name", 1, "bob/2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fSetUp);
        const std::string setUp(c.fSetUp), name(c.fName);
        ASSERT_EQ(Run(setUp + "\nBegin SQL\nSELECT " + c.fColumn + " FROM Clients WHERE Code = 2 INTO :" + name +
                      "\nEnd SQL\nvOK:=OK\nvHeld:=Value to text(" + name + ")+\"/\"+Value to text(Value type(" + name +
                      "))"),
                  0);
        EXPECT_EQ(fHarness->Real("vOK"), c.fOK);
        EXPECT_EQ(fHarness->Text("vHeld"), c.fHeld);
        if (c.fOK == 0)
            EXPECT_EQ(LastError().first, int64_t(ovak::MakeSQLSError(1418)));
    }
}

// INTO arrays take the rows as the statement steps them: a statement that
// fails after some rows leaves every array as it was, and a column of an
// expression takes the kind of its first value that is not NULL, its other
// rows read as their own kind.
TEST_F(SQLBlocksTest, IntoArraysStayAsTheyWereWhenTheSelectFailsPartWay)
{
    AddClient("ann", 1, 2.5);
    AddClient("bob", 2, 4.5);
    AddClient("cy", 3, 6.5);
    // abs() of the smallest integer fails, on the second row only.
    ASSERT_EQ(Run("Declare longint array(aKeep;2)\naKeep{1}:=7\naKeep{2}:=8\n"
                  "Declare real array(aKeepToo;1)\naKeepToo{1}:=5\n"
                  "Begin SQL\n"
                  "SELECT Code, abs(Code - 2 - 9223372036854775807 - 1) FROM Clients ORDER BY Code"
                  " INTO :aKeep, :aKeepToo\n"
                  "End SQL\n"
                  "vOK:=OK\n"
                  "vKeep:=Value to text(Array length(aKeep))+\":\"+Value to text(aKeep{1})+\",\"+"
                  "Value to text(aKeep{2})+\";\"+Value to text(Array length(aKeepToo))+\":\"+"
                  "Value to text(aKeepToo{1})\n"),
              0);
    EXPECT_EQ(fHarness->Real("vOK"), 0);
    EXPECT_NE(LastError().first, 0);
    EXPECT_EQ(fHarness->Text("vKeep"), "2:7,8;1:5");
    ASSERT_EQ(Run("Declare real array(aMixed;0)\nDeclare text array(aWords;0)\n"
                  "Begin SQL\n"
                  "SELECT CASE Code WHEN 1 THEN NULL WHEN 2 THEN 2 ELSE 2.5 END,"
                  " CASE Code WHEN 1 THEN NULL ELSE Name || Code END FROM Clients ORDER BY Code"
                  " INTO :aMixed, :aWords\n"
                  "End SQL\n"
                  "vMixed:=Value to text(Array length(aMixed))+\":\"+Value to text(aMixed{1})+\"/\"+"
                  "Value to text(aMixed{2})+\"/\"+Value to text(aMixed{3})+\";\"+aWords{1}+\"/\"+aWords{2}+\"/\"+"
                  "aWords{3}\n"),
              0);
    EXPECT_EQ(fHarness->Text("vMixed"), "3:0/2/2.5;/bob2/cy3");
}

// An element of an INTO array takes only what its kind converts from: a
// number column into a text array, or a text column into a number array,
// fails with the write error and leaves every array as it was, never
// filled with empty values.
TEST_F(SQLBlocksTest, IntoArraysOfAnotherKindFailAndStayAsTheyWere)
{
    AddClient("ann", 1, 2.5);
    AddClient("bob", 2, 4.5);
    const struct {
        const char* fColumns;
        const char* fDeclarations;
    } cases[] = {
        {"Code, Name", "Declare text array(aFirst;1)\nDeclare text array(aSecond;1)\n"},
        {"Name, Amount", "Declare text array(aFirst;1)\nDeclare text array(aSecond;1)\n"},
        {"Name, Name", "Declare text array(aFirst;1)\nDeclare longint array(aSecond;1)\n"},
        {"Amount, Name", "Declare text array(aFirst;1)\nDeclare real array(aSecond;1)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fColumns);
        ASSERT_EQ(Run(std::string(c.fDeclarations) +
                      "aFirst{1}:=\"old\"\nvOK:=1\n"
                      "Begin SQL\n"
                      "SELECT " +
                      c.fColumns +
                      " FROM Clients ORDER BY Code INTO :aFirst, :aSecond\n"
                      "End SQL\n"
                      "vOK:=OK\n"
                      "vKept:=Value to text(Array length(aFirst))+\":\"+aFirst{1}+\"/\"+"
                      "Value to text(Array length(aSecond))\n"),
                  0);
        EXPECT_EQ(fHarness->Real("vOK"), 0);
        EXPECT_EQ(LastError().first, int64_t(ovak::MakeSQLSError(1418)));
        EXPECT_EQ(fHarness->Text("vKept"), "1:old/1");
    }
    // Numbers into number arrays of another kind convert.
    ASSERT_EQ(Run("Declare real array(aCodes;0)\nDeclare longint array(aAmounts;0)\n"
                  "Begin SQL\n"
                  "SELECT Code, Amount FROM Clients ORDER BY Code INTO :aCodes, :aAmounts\n"
                  "End SQL\n"
                  "vOK:=OK\n"
                  "vNumbers:=Value to text(aCodes{2})+\"/\"+Value to text(aAmounts{1})+\"/\"+"
                  "Value to text(aAmounts{2})\n"),
              0);
    EXPECT_EQ(fHarness->Real("vOK"), 1);
    EXPECT_EQ(fHarness->Text("vNumbers"), "2/2/4") << "2.5 and 4.5 round half to even";
}

TEST_F(SQLBlocksTest, ArraysOfDifferentSizesFailOnTheParameterSideOnly)
{
    ASSERT_EQ(Run("Declare longint array(a3;3)\nDeclare longint array(a4;4)\n"
                  "Begin SQL\n"
                  "INSERT INTO Clients (Code, Amount) VALUES (:a3, :a4)\n"
                  "End SQL\n"
                  "vOK:=OK\n"),
              0);
    EXPECT_EQ(fHarness->Real("vOK"), 0);
    EXPECT_EQ(LastError().first, int64_t(ovak::MakeSQLSError(1414)));
    EXPECT_EQ(Tool("SELECT count(*) FROM Clients;"), "0\n");
    EXPECT_FALSE(HasSession()) << "after an error End SQL finds no session";
    AddClient("ann", 1, 2.5);
    ASSERT_EQ(Run("Declare longint array(a3;3)\nDeclare real array(a4;4)\n"
                  "Begin SQL\n"
                  "SELECT Code, Amount FROM Clients INTO :a3, :a4\n"
                  "End SQL\n"
                  "vOK:=OK\nv3:=Array length(a3)\nv4:=Array length(a4)\n"),
              0);
    EXPECT_EQ(fHarness->Real("vOK"), 1);
    EXPECT_EQ(fHarness->Real("v3"), 1);
    EXPECT_EQ(fHarness->Real("v4"), 1);
}

TEST_F(SQLBlocksTest, FailuresRaiseTheComponentCodeAndRunNothingOfTheStatement)
{
    struct Case {
        const char* fBlock;
        uint32_t fNumber;
        const char* fText;   // a part of the raised text
    };
    const Case cases[] = {
        {"INSERT INTO Clients (Name) VALUES ('unbalanced)", 1301, "Unterminated"},
        {"INSERT INTO Clients (Name) VALUES (:vMissing)", 1430, "Variable 'vMissing' does not exist."},
        {"INSERT INTO Clients (Code) VALUES (1);\rINSERT INTO Clients (Code) VALUES (1)", 1251, ""},
        {"SELEC 1", 1302, ""},
        {"EXECUTE IMMEDIATE :aText", 1425, "Array variable is not allowed as EXECUTE IMMEDIATE parameter."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fBlock);
        ASSERT_EQ(Run(std::string("Declare text array(aText;2)\nBegin SQL\n") + c.fBlock + "\nEnd SQL\nvOK:=OK\n"), 0);
        EXPECT_EQ(fHarness->Real("vOK"), 0);
        const auto [code, text] = LastError();
        EXPECT_EQ(code, int64_t(ovak::MakeSQLSError(c.fNumber)));
        EXPECT_NE(text.find(c.fText), std::string::npos) << text;
        EXPECT_FALSE(HasSession());
    }
    // The first insert of the third case ran and stays; nothing else did.
    EXPECT_EQ(Tool("SELECT count(*) FROM Clients;"), "1\n");
}

TEST_F(SQLBlocksTest, ExecuteImmediateRunsTheStatementsOfItsText)
{
    ASSERT_EQ(Run("vSQL:=\"INSERT INTO Clients (Code) VALUES (7); INSERT INTO Clients (Code) VALUES (8)\"\n"
                  "Begin SQL\n"
                  "EXECUTE IMMEDIATE :vSQL;\n"
                  "SELECT COUNT(*) FROM Clients INTO :vCount;\n"
                  "End SQL\n"),
              0);
    EXPECT_EQ(fHarness->Real("vCount"), 2);
}

TEST_F(SQLBlocksTest, InsertRunsTheTriggerPathAndACancelledTransactionUndoesIt)
{
    ASSERT_EQ(Run("Start transaction\n"
                  "Begin SQL\n"
                  "INSERT INTO Clients (Name, Code) VALUES ('t', 5)\n"
                  "End SQL\n"
                  "Begin SQL\n"
                  "SELECT COUNT(*) FROM Clients INTO :vInside\n"
                  "End SQL\n"
                  "Roll back transaction\n"
                  "Begin SQL\n"
                  "SELECT COUNT(*) FROM Clients INTO :vAfter\n"
                  "End SQL\n"),
              0);
    EXPECT_EQ(fHarness->Real("vInside"), 1);
    EXPECT_EQ(fHarness->Real("vAfter"), 0);
    EXPECT_EQ(Tool("SELECT count(*) FROM Clients;"), "0\n");
}

TEST_F(SQLBlocksTest, TimeTargetsKeepTheTimeOfDay)
{
    ovak::VError err = ovak::VE_OK;
    ovak::VRefPtr<ovak::CDB8ZTable> t(fBase->CreateTable(ovak::VString("Events"),
                                                         {FieldDef("At", ovak::DB8Z_Time, 0)}, err), false);
    ASSERT_TRUE(t);
    ASSERT_TRUE(InitTableProxies());
    ovak::VRefPtr<ovak::CDB8ZRecord> r(t->NewRecord(fProcess->GetDB8ZBaseContext(), err), false);
    ovak::VTime at;
    at.FromStamp(86400000LL * 3000 + ((13 * 60 + 14) * 60 + 15) * 1000LL);
    ASSERT_EQ(r->SetFieldValue(1, at), ovak::VE_OK);
    ASSERT_EQ(r->Save(), ovak::VE_OK);
    ASSERT_EQ(Run("Declare time(vTime)\n"
                  "Begin SQL\n"
                  "SELECT At FROM Events INTO :vTime\n"
                  "End SQL\n"
                  "vSeconds:=vTime+0\n"),
              0);
    EXPECT_EQ(fHarness->Real("vSeconds"), (13 * 60 + 14) * 60 + 15);
}

}  // namespace
}  // namespace datatest

namespace datatest {
namespace {

// A block reached while the process's block session is running (as from a
// method that a statement calls) is refused: its statements do not run, its
// End SQL sets OK to 0 and leaves the running block's session alone.
TEST_F(SQLBlocksTest, ANestedBlockIsRefusedAndTheOuterSessionSurvives)
{
    ovak::CSQLServer* server = sql_GetSQLServer();
    ASSERT_NE(server, nullptr);
    int64_t id = -1;
    ovak::CDB8ZBaseContext* own = fProcess->GetDB8ZBaseContext();
    ASSERT_EQ(server->OpenSession(own->GetBase(), own, true, 0, id), ovak::VE_OK);
    ovak::VRefPtr<VBeginEndSQLSession> outer(new VBeginEndSQLSession(id), false);
    sql_SetBeginEndSQLSession(&fHarness->Context(), outer.Get());
    ASSERT_EQ(Run("OK:=1\n"
                  "Begin SQL\n"
                  "INSERT INTO Clients (Code) VALUES (1)\n"
                  "End SQL\n"
                  "vOK:=OK\n"),
              0);
    const auto [code, text] = LastError();
    EXPECT_EQ(code, int64_t(ovak::MakeSQLSError(1427)));
    EXPECT_EQ(text, "Nested Begin/End SQL not allowed.");
    EXPECT_EQ(fHarness->Real("vOK"), 0);
    EXPECT_EQ(Tool("SELECT count(*) FROM Clients;"), "0\n");
    EXPECT_EQ(outer->GetPendingError(), ovak::MakeSQLSError(1427));
    EXPECT_TRUE(HasSession());
    EXPECT_TRUE(server->HasSession(id));
    // Once the refusal is taken, the outer block ends normally.
    outer->SetPendingError(0);
    ASSERT_EQ(Run("Begin SQL\nEnd SQL\n"), 0);
    EXPECT_TRUE(HasSession()) << "the Begin of a block inside the running one is refused again";
    outer->SetPendingError(0);
    sql_SetBeginEndSQLSession(&fHarness->Context(), nullptr);
    server->CloseSession(id);
}

}  // namespace
}  // namespace datatest

namespace datatest {
namespace {

TEST_F(SQLBlocksTest, QueryBySQLMakesTheTablesCurrentSelection)
{
    AddClient("ann", 1, 1);
    AddClient("bob", 5, 2);
    AddClient("cy", 9, 3);
    // The first record of each new selection becomes the current one.
    ASSERT_EQ(Run("Query by sql([Clients];\"Code = 1\")"), 0);
    EXPECT_EQ(CurrentName(), "ann");
    ASSERT_EQ(Run("vMin:=3\n"
                  "Query by sql([Clients];\"Code > :vMin ORDER BY Code\")\n"
                  "vOK:=OK\nvN:=Records in selection([Clients])\n"),
              0);
    EXPECT_EQ(fHarness->Real("vOK"), 1);
    EXPECT_EQ(fHarness->Real("vN"), 2);
    EXPECT_EQ(CurrentName(), "bob");
    ASSERT_EQ(Run("Query by sql([Clients];\"  \")\n"
                  "vAll:=Records in selection([Clients])\n"),
              0);
    EXPECT_EQ(CurrentName(), "ann");
    EXPECT_EQ(fHarness->Real("vAll"), 3);
    struct Case {
        const char* fCondition;
        uint32_t fNumber;
        const char* fText;
    };
    const Case cases[] = {
        {"Code > 1; DELETE FROM Clients", 1422, "Parsing failed."},
        {"Code > :aCodes", 1414, "Columns and arrays as parameters are not allowed."},
        {"Code > 1 INTO :vX", 1423, "Parsing failed."},
        {"Code >", 1301, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fCondition);
        ASSERT_EQ(Run(std::string("Declare longint array(aCodes;2)\nQuery by sql([Clients];\"") + c.fCondition +
                      "\")\nvOK:=OK\n"),
                  0);
        EXPECT_EQ(fHarness->Real("vOK"), 0);
        const auto [code, text] = LastError();
        EXPECT_EQ(code, int64_t(ovak::MakeSQLSError(c.fNumber)));
        EXPECT_NE(text.find(c.fText), std::string::npos) << text;
        ovak::VRefPtr<VBeginEndSQLSession> left(sql_RetainQueryBySQLSession(&fHarness->Context()), false);
        EXPECT_FALSE(left);
    }
    EXPECT_EQ(Tool("SELECT count(*) FROM Clients;"), "3\n");
}

TEST(QueryBySQLStatement, TheTableNameStaysInsideItsBrackets)
{
    EXPECT_EQ(sql_QueryBySQLStatement(ovak::VString("Clients"), ovak::VString("  a = 1 ")).ToStdString(),
              "SELECT * FROM [Clients] WHERE a = 1");
    EXPECT_EQ(sql_QueryBySQLStatement(ovak::VString("x] WHERE 1=1; --"), ovak::VString("")).ToStdString(),
              "SELECT * FROM [x]] WHERE 1=1; --] ");
}

}  // namespace
}  // namespace datatest

namespace datatest {
namespace {

// A pointer stands for the variable or array it points to, on both sides;
// a nil pointer or a pointer to a pointer runs nothing.
TEST_F(SQLBlocksTest, PointersStandForTheirVariables)
{
    ASSERT_EQ(Run("vCode:=4\nvName:=\"dee\"\npCode:=->vCode\npName:=->vName\n"
                  "Begin SQL\n"
                  "INSERT INTO Clients (Name, Code) VALUES (:pName, :pCode)\n"
                  "End SQL\n"
                  "vOK:=OK\n"
                  "vOut:=\"\"\npOut:=->vOut\n"
                  "Declare longint array(aOut;0)\npArray:=->aOut\n"
                  "Begin SQL\n"
                  "SELECT Name FROM Clients WHERE Code = :pCode INTO :pOut;\n"
                  "SELECT Code FROM Clients INTO :pArray;\n"
                  "End SQL\n"
                  "vN:=Array length(aOut)\nvFirst:=aOut{1}\n"),
              0);
    EXPECT_EQ(fHarness->Real("vOK"), 1);
    EXPECT_EQ(Tool("SELECT Name, Code FROM Clients;"), "dee|4\n");
    EXPECT_EQ(fHarness->Text("vOut"), "dee");
    EXPECT_EQ(fHarness->Real("vN"), 1);
    EXPECT_EQ(fHarness->Real("vFirst"), 4);

    struct Case {
        const char* fBlock;
        uint32_t fNumber;
        const char* fText;
    };
    const Case cases[] = {
        {"INSERT INTO Clients (Code) VALUES (:pNil)", 1432, "Pointer 'pNil' is not pointing to a variable."},
        {"INSERT INTO Clients (Code) VALUES (:pp)", 1432, "Pointer 'pp' is not pointing to a variable."},
        {"SELECT Code FROM Clients INTO :pp", 1431, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fBlock);
        ASSERT_EQ(Run(std::string("Declare pointer(pNil)\nvX:=9\npX:=->vX\npp:=->pX\nBegin SQL\n") + c.fBlock +
                      "\nEnd SQL\nvOK:=OK\n"),
                  0);
        EXPECT_EQ(fHarness->Real("vOK"), 0);
        const auto [code, text] = LastError();
        EXPECT_EQ(code, int64_t(ovak::MakeSQLSError(c.fNumber)));
        EXPECT_NE(text.find(c.fText), std::string::npos) << text;
    }
    EXPECT_EQ(Tool("SELECT count(*) FROM Clients;"), "1\n");
    EXPECT_EQ(fHarness->Real("vX"), 9);
}

// Field parameters run the statement once per record of their table, with
// that record's values; fields mixed with variables, or of two tables, run
// nothing.
TEST_F(SQLBlocksTest, FieldParametersRunOncePerRecordOfTheirTable)
{
    AddClient("ann", 1, 1);
    AddClient("bob", 2, 2);
    AddClient("cy", 3, 3);
    ASSERT_EQ(Run("Begin SQL\n"
                  "INSERT INTO Orders (Label) VALUES (:[Clients]Name);\n"
                  "UPDATE Clients SET Amount = :[Clients]Amount * 10 + :[Clients]Code WHERE Code = :[Clients]Code;\n"
                  "End SQL\n"
                  "vOK:=OK\n"),
              0);
    EXPECT_EQ(fHarness->Real("vOK"), 1);
    EXPECT_EQ(Tool("SELECT group_concat(Label, '|') FROM Orders;"), "ann|bob|cy\n");
    EXPECT_EQ(Tool("SELECT group_concat(Amount, '|') FROM (SELECT Amount FROM Clients ORDER BY Code);"),
              "11.0|22.0|33.0\n");

    struct Case {
        const char* fBlock;
        uint32_t fNumber;
    };
    const Case cases[] = {
        {"INSERT INTO Orders (Label) VALUES (:[Clients]Name || :vX)", 1414},
        {"INSERT INTO Orders (Label) VALUES (:[Clients]Name || :[Orders]Label)", 1414},
        {"INSERT INTO Orders (Label) VALUES (:[Nowhere]Name)", ovak::SQLS_ERR_TABLE_NOT_FOUND},
        {"EXECUTE IMMEDIATE :[Clients]Name", 1426},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fBlock);
        ASSERT_EQ(Run(std::string("vX:=\"x\"\nBegin SQL\n") + c.fBlock + "\nEnd SQL\nvOK:=OK\n"), 0);
        EXPECT_EQ(fHarness->Real("vOK"), 0);
        EXPECT_EQ(LastError().first, int64_t(ovak::MakeSQLSError(c.fNumber)));
    }
    EXPECT_EQ(Tool("SELECT count(*) FROM Orders;"), "3\n");
}

// An INSERT that gives the auto-sequence field a number moves the table's
// numbering past it: the next record made in a method takes the one after.
TEST_F(SQLBlocksTest, AnInsertedIDMovesTheNumberingPastIt)
{
    using namespace ovak;
    VError err = VE_OK;
    DB8ZFieldDef id = FieldDef("ID", DB8Z_Long, 0, true);
    id.fAutoSequence = true;
    VRefPtr<CDB8ZTable> books(fBase->CreateTable(VString("Books"), {id, FieldDef("Title", DB8Z_String, 40)}, err),
                              false);
    ASSERT_TRUE(books) << err;
    ASSERT_TRUE(InitTableProxies());
    ASSERT_EQ(Run("Begin SQL\n"
                  "INSERT INTO Books (ID, Title) VALUES (1099, 'given');\n"
                  "INSERT INTO Books (ID, Title) VALUES (10, 'lower');\n"
                  "End SQL\n"
                  "vOK:=OK\n"
                  "Create new record([Books])\n[Books]Title:=\"made\"\nSave current record([Books])\n"
                  "vID:=[Books]ID\nvCount:=Records in table([Books])\n"),
              0);
    EXPECT_EQ(fHarness->Real("vOK"), 1);
    EXPECT_EQ(fHarness->Real("vID"), 1100);
    EXPECT_EQ(fHarness->Real("vCount"), 3);
    EXPECT_EQ(fHarness->Real("<>errors"), 0);
}

// The elements of arrays inserted inside a transaction into a table with an
// auto-numbered field: each row takes the next number, none skipped, the
// fields not given stay empty, and a method sees them all once the
// transaction is committed; its next record takes the number after them.
TEST_F(SQLBlocksTest, ArrayRowsInATransactionTakeTheNextNumbersEach)
{
    using namespace ovak;
    VError err = VE_OK;
    DB8ZFieldDef id = FieldDef("ID", DB8Z_Long, 0, true);
    id.fAutoSequence = true;
    VRefPtr<CDB8ZTable> books(fBase->CreateTable(VString("Books"),
                                                 {id, FieldDef("Title", DB8Z_String, 40), FieldDef("Pages", DB8Z_Long)},
                                                 err),
                              false);
    ASSERT_TRUE(books) << err;
    ASSERT_TRUE(InitTableProxies());
    ASSERT_EQ(
        Run("Declare text array(aTitle;4)\naTitle{1}:=\"w\"\naTitle{2}:=\"x\"\naTitle{3}:=\"y\"\naTitle{4}:=\"z\"\n"
            "Start transaction\n"
            "Begin SQL\nINSERT INTO Books (Title) VALUES (:aTitle);\nEnd SQL\n"
            "vOK:=OK\n"
            "Commit transaction\n"
            "vCount:=Records in table([Books])\n"
            "Create new record([Books])\n[Books]Title:=\"made\"\nSave current record([Books])\n"
            "vID:=[Books]ID\n"),
        0);
    EXPECT_EQ(fHarness->Real("vOK"), 1);
    EXPECT_EQ(fHarness->Real("vCount"), 4);
    EXPECT_EQ(fHarness->Real("vID"), 5);
    EXPECT_EQ(Tool("SELECT group_concat(ID || Title || quote(Pages), ',') FROM Books;"),
              "1wNULL,2xNULL,3yNULL,4zNULL,5madeNULL\n");
    EXPECT_EQ(fHarness->Real("<>errors"), 0) << LastError().first << " " << LastError().second;
}

}   // namespace
}   // namespace datatest

namespace datatest {
namespace {

// A block that changes the structure leaves the application knowing the
// new tables, and no longer the dropped ones.
TEST_F(SQLBlocksTest, StructureChangesReachTheApplication)
{
    ASSERT_EQ(Run("Begin SQL\n"
                  "CREATE TABLE Extra (Label VARCHAR(20));\n"
                  "INSERT INTO Extra (Label) VALUES ('x');\n"
                  "End SQL\n"
                  "vOK:=OK\n"),
              0);
    EXPECT_EQ(fHarness->Real("vOK"), 1);
    const short extra = fDatabase->FindTableNoByName(ovak::VString("Extra"));
    EXPECT_GT(extra, 2);
    ASSERT_EQ(Run("Begin SQL\nDROP TABLE Extra;\nEnd SQL\nvOK:=OK\n"), 0);
    EXPECT_EQ(fHarness->Real("vOK"), 1);
    EXPECT_LE(fDatabase->FindTableNoByName(ovak::VString("Extra")), 0);
}

}   // namespace
}   // namespace datatest
