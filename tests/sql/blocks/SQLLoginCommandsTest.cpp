// The SQL connection commands on a login to the engine's own SQL server
// (";DB8Z_SQL_LOCAL;"): statements executed on the application's base with
// their targets and parameters, rows loaded a number at a time, the end of
// the results, cancel and logout, and the errors that block the session
// until logout. The data are checked with the sqlite3 command-line tool.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "../../Sources/CoreRuntime/support/DataFixture.h"
#include "interpreter/context/VDBLanguageContext_interpreted.h"
#include "interpreter/run/VSQLErrors.h"
#include "platform/engine/DB8ZSQLServer.h"
#include "sql/VODBCCommands.h"
#include "sql/VSQLBlocks.h"
#include "sql/detail/VSQLLoginSession.h"
#include "tests/support/ChildProcess.h"

namespace datatest {
namespace {

const bool sLoginCommandsInstalled = [] {
    sql_InstallCommands();
    sql_InstallODBCCommands();
    return true;
}();

std::string Count(const std::string& inFile, const std::string& inSQL)
{
    int status = -1;
    std::string text = testsupport::ChildOutput({{"sqlite3", "-readonly", inFile, inSQL}}, &status);
    return status == 0 ? text : "!";
}

class SQLLoginCommandsTest : public DataFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(sLoginCommandsInstalled);
        DataFixture::SetUp();
        // The error-catching method keeps the number it is given.
        fHarness->AddMethod("catch", "<>errors:=<>errors+1\n<>error:=Error");
        ASSERT_EQ(fHarness->Run("<>errors:=0"), 0);
        fHarness->Context().SetOnErrorMethod(ovak::VString("catch"));
        for (int i = 1; i <= 10; ++i)
            AddClient(("c" + std::to_string(i)).c_str(), i, i * 1.5);
    }
    void TearDown() override
    {
        if (fHarness) {
            (void)fHarness->Run("External sql logout");
            ODBCCommands::Delete(&fHarness->Context());
        }
        DataFixture::TearDown();
    }
    int Run(const std::string& inText) { return fHarness->Run(inText); }
    VODBC_SQL_BindingsForExecute* Session() { return sql_GetSQLLoginSession(&fHarness->Context()); }
    // The last error raised: the SQL code, the language error and the
    // description.
    struct Raised {
        int64_t fCode = 0;
        int32_t fLanguage = 0;
        std::string fDescription;
    };
    Raised Last()
    {
        Raised r;
        const auto& errors = fHarness->Context().GetLastErrors();
        if (errors.empty())
            return r;
        const ovak::VErrorBase* e = errors.back().Get();
        r.fCode = int64_t(e->GetError());
        if (auto* odbc = dynamic_cast<const ovak::VError8Z_odbc*>(e)) {
            r.fLanguage = odbc->GetLanguageError();
            ovak::VString d;
            (void)odbc->GetString("action_description", d);
            r.fDescription = d.ToStdString();
        }
        return r;
    }
    std::string Data(const std::string& inSQL) { return Count(fDir + "/d.8zd", inSQL); }
    std::string Errors()
    {
        std::string all;
        for (const auto& e : fHarness->Context().GetLastErrors()) {
            ovak::VString t;
            e->GetErrorDescription(t);
            all += std::to_string(e->GetError()) + " " + t.ToStdString() + "|";
        }
        return all;
    }
};

}   // namespace

TEST_F(SQLLoginCommandsTest, RowsLoadANumberAtATimeUntilTheEnd)
{
    // The local name is recognised in any letter case.
    ASSERT_EQ(Run("External sql login(\";db8z_sql_local;\";\"\";\"\")\nvLogin:=OK\n"
                  "vMin:=0\nDeclare text array(aName;0)\nDeclare longint array(aCode;5)\nDeclare text array(aAll;0)\n"
                  "External sql execute(\"SELECT Name, Code FROM Clients WHERE Code > :vMin ORDER BY Code\";"
                  "aName;aCode)\n"
                  "vOK:=OK\nvEOF0:=External sql is eof\n"
                  "External sql load row(3)\nvAfter3:=Array length(aCode)\nvEOF3:=External sql is eof\n"
                  "External sql load row(0)\nvAfter0:=Array length(aCode)\n"
                  "External sql load row(-1)\nvAfterAll:=Array length(aCode)\nvLast:=aName{7}\n"
                  "vEOF:=External sql is eof\n"
                  "External sql cancel load\n"
                  "External sql execute(\"SELECT Name, Amount FROM Clients WHERE Code = 4\";vName;vAmount)\n"
                  "External sql load row\nvEnd:=External sql is eof\n"
                  "External sql cancel load\n"
                  "External sql execute(\"SELECT Name FROM Clients ORDER BY Code\";aAll)\n"
                  "External sql load row(-1)\nvAll:=Array length(aAll)\n"
                  "External sql cancel load\n"),
              0);
    EXPECT_EQ(fHarness->Real("<>errors"), 0);
    EXPECT_EQ(fHarness->Real("vLogin"), 1);
    EXPECT_EQ(fHarness->Real("vOK"), 1);
    EXPECT_EQ(fHarness->Real("vEOF0"), 0);
    EXPECT_EQ(fHarness->Real("vAfter3"), 3);
    EXPECT_EQ(fHarness->Real("vEOF3"), 0);
    EXPECT_EQ(fHarness->Real("vAfter0"), 3) << "loading 0 rows leaves the arrays as they are";
    // The 7 rows that remained, in arrays of 7 elements.
    EXPECT_EQ(fHarness->Real("vAfterAll"), 7);
    EXPECT_EQ(fHarness->Text("vLast"), "c10");
    EXPECT_EQ(fHarness->Real("vEOF"), 1);
    EXPECT_EQ(fHarness->Text("vName"), "c4");
    EXPECT_EQ(fHarness->Real("vAmount"), 6);
    EXPECT_EQ(fHarness->Real("vEnd"), 1);
    EXPECT_EQ(fHarness->Real("vAll"), 10);
    ASSERT_NE(Session(), nullptr);
    ASSERT_EQ(Run("External sql logout\nvOut:=OK"), 0);
    EXPECT_EQ(fHarness->Real("vOut"), 1);
    EXPECT_EQ(Session(), nullptr);
}

TEST_F(SQLLoginCommandsTest, ParametersAndFieldTargetsWriteThroughTheEngine)
{
    ASSERT_EQ(Run("External sql login(\";DB8Z_SQL_LOCAL;\";\"\";\"\")\n"
                  "Declare text array(aN;2)\nDeclare longint array(aC;2)\nDeclare real array(aA;2)\n"
                  "aN{1}:=\"x'); DROP TABLE Clients; --\"\naN{2}:=\"dan\"\naC{1}:=21\naC{2}:=22\n"
                  "aA{1}:=1\naA{2}:=2\n"
                  "External sql set param(aN;1)\nExternal sql set param(aC;1)\nExternal sql set param(aA;1)\n"
                  "External sql execute(\"INSERT INTO Clients (Name, Code, Amount) VALUES (?, ?, ?)\")\n"
                  "vInsert:=OK\nvInsertEnd:=External sql is eof\n"
                  "External sql cancel load\n"
                  // Fields as targets: one new record per loaded row.
                  "External sql execute(\"SELECT Name, Code + 100, Amount FROM Clients WHERE Code > 20\";"
                  "[Clients]Name;[Clients]Code;[Clients]Amount)\n"
                  "External sql load row(-1)\nvFields:=OK\n"
                  "External sql cancel load\n"
                  // Arrays of 0 elements execute nothing: 0 rows, at the end.
                  "Declare longint array(aNone;0)\n"
                  "External sql execute(\"DELETE FROM Clients WHERE Code = :aNone\")\n"
                  "vNoneEnd:=External sql is eof\n"
                  "External sql cancel load\n"),
              0);
    EXPECT_EQ(fHarness->Real("<>errors"), 0) << Errors();
    EXPECT_EQ(fHarness->Real("vInsert"), 1);
    EXPECT_EQ(fHarness->Real("vInsertEnd"), 1);
    EXPECT_EQ(Data("SELECT Name FROM Clients WHERE Code = 21;"), "x'); DROP TABLE Clients; --\n");
    EXPECT_EQ(fHarness->Real("vFields"), 1);
    EXPECT_EQ(Data("SELECT group_concat(Code, ',') FROM (SELECT Code FROM Clients WHERE Code > 100 ORDER BY Code);"),
              "121,122\n");
    EXPECT_EQ(fHarness->Real("vNoneEnd"), 1);
    EXPECT_EQ(Data("SELECT count(*) FROM Clients;"), "14\n");
}

// Each refusal raises language error 9918 (or the binding's 9909 and 9910)
// with its code and description, and blocks the session: every statement
// command then answers "Could not recover from previous errors." until
// logout, after which a new login works.
TEST_F(SQLLoginCommandsTest, RefusalsBlockTheSessionUntilLogout)
{
    struct Case {
        const char* fCode;
        uint32_t fNumber;
        int32_t fLanguage;
        const char* fDescription;
    };
    const Case cases[] = {
        {"External sql execute(\"SELECT Code FROM Clients\";vA)\nExternal sql execute(\"SELECT Code FROM Clients\";vA)",
         1412, 9918, "Statement already opened."},
        {"External sql execute(\"SELECT 1; SELECT 2\")", 1211, 9918, "Only one command at a time can be executed."},
        {"Declare longint array(aX;0)\nExternal sql execute(\"SELECT Code, Name FROM Clients\";aX;vY)", 1405, 9910,
         "Validation of execution binds failed."},
        {"External sql execute(\"SELECT Code FROM Clients WHERE Code = 99\";vA)\nExternal sql load row", 1410, 9918,
         "Reached result's EOF."},
        {"External sql load row", 1409, 9918, "Statement has not been executed yet."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fCode);
        ASSERT_EQ(Run(std::string("<>errors:=0\n<>error:=0\nExternal sql login(\";DB8Z_SQL_LOCAL;\";\"\";\"\")\n") +
                      c.fCode + "\nvOK:=OK\n"),
                  0);
        EXPECT_EQ(fHarness->Real("vOK"), 0);
        // The error-catching method is given the command's language error.
        EXPECT_EQ(fHarness->Real("<>error"), c.fLanguage);
        Raised r = Last();
        EXPECT_EQ(r.fCode, int64_t(ovak::MakeSQLSError(c.fNumber)));
        EXPECT_EQ(r.fLanguage, c.fLanguage);
        EXPECT_EQ(r.fDescription, c.fDescription);
        ASSERT_EQ(Run("External sql cancel load\nvCancel:=OK\n"), 0);
        EXPECT_EQ(fHarness->Real("vCancel"), 0);
        r = Last();
        EXPECT_EQ(r.fCode, int64_t(ovak::MakeSQLSError(1408)));
        EXPECT_EQ(r.fDescription, "Could not recover from previous errors.");
        ASSERT_EQ(Run("vE:=External sql is eof"), 0);
        EXPECT_EQ(Last().fDescription, "Could not recover from previos errors.");
        ASSERT_EQ(Run("External sql logout\nvOut:=OK"), 0);
        EXPECT_EQ(fHarness->Real("vOut"), 1);
        EXPECT_EQ(Session(), nullptr);
    }
    // The error stack that the language reads names the SQL error with its
    // reason, then the session's later refusal.
    const std::string stack = "Declare longint array(aC;0)\nDeclare text array(aS;0)\nDeclare text array(aT;0)\n"
                              "Get last error(aC;aS;aT)\nvStack:=\"\"\n"
                              "For ($i;1;Array length(aC))\n"
                              "vStack:=vStack+aS{$i}+\" \"+Value to text(aC{$i})+\": \"+aT{$i}+\"|\"\nEnd for\n";
    ASSERT_EQ(Run("<>errors:=0\nExternal sql login(\";DB8Z_SQL_LOCAL;\";\"\";\"\")\n"
                  "External sql execute(\"SELECT 1; SELECT 2\")\n" +
                  stack + "vFirst:=vStack\nExternal sql load row\n" + stack + "External sql logout\n"),
              0);
    // Each error of a failed line names the method, the line and the statement.
    EXPECT_EQ(fHarness->Text("vFirst"), "SQLS 1211: main, line 3: External sql execute(\"SELECT 1; SELECT 2\"): "
                                        "SQL error 9918. Generic SQL error (Only one command at a time can be "
                                        "executed.)|");
    EXPECT_EQ(fHarness->Text("vStack"), "SQLS 1408: main, line 13: External sql load row: SQL error 9918. Generic "
                                        "SQL error (Could not recover from previous errors.)|");

    // A login while logged in logs out first; a name that the engine does
    // not know goes to ODBC (no such data source here).
    ASSERT_EQ(Run("<>errors:=0\nExternal sql login(\";DB8Z_SQL_LOCAL;\";\"\";\"\")\n"
                  "External sql login(\";DB8Z_SQL_LOCAL;\";\"\";\"\")\nvAgain:=OK\n"),
              0);
    EXPECT_EQ(fHarness->Real("vAgain"), 1);
    EXPECT_EQ(fHarness->Real("<>errors"), 0);
    ASSERT_EQ(Run("External sql login(\"no such source\";\"\";\"\")\nvODBC:=OK\n"), 0);
    EXPECT_EQ(fHarness->Real("vODBC"), 0);
    EXPECT_EQ(Session(), nullptr);
}

// A block's INTO arrays take each column straight from the result, its
// numbers and texts written into the elements; the connection commands load
// the same rows a value at a time through the elements' value road. Both
// give the same arrays, the same OK and the same error for every pair of a
// column's kind (a field, an expression, NULL cells, texts beyond ASCII)
// and an array's kind. An empty result empties the block's arrays.
TEST_F(SQLLoginCommandsTest, IntoArraysOfABlockAgreeWithTheRowsLoadedOneValueAtATime)
{
    const char* const columns[] = {
        "Code",
        "Amount",
        "Name",
        "Code * 3000000000",
        "Code * 0.75",
        "CASE WHEN Code % 3 = 0 THEN NULL ELSE Code END",
        "CASE WHEN Code % 3 = 1 THEN NULL ELSE Amount END",
        "CASE WHEN Code % 4 = 0 THEN NULL WHEN Code % 4 = 1 THEN '' ELSE Name || ' \u00e9t\u00e9 \u2713' END",
        "Name || char(128512)",
        "Name || char(0) || 'x'",
        "CAST(Code AS TEXT)",
    };
    const struct {
        const char* fDeclare;
        const char* fOld;
    } arrays[] = {
        {"longint", "9"},
        {"integer", "9"},
        {"real", "9.5"},
        {"text", "\"old\""},
    };
    // The array's length, then its elements.
    const auto describe = [](const std::string& inArray, const std::string& inInto) {
        return inInto + ":=Value to text(Array length(" + inArray + "))\nFor ($i;1;Array length(" + inArray + "))\n" +
               inInto + ":=" + inInto + "+\"|\"+Value to text(" + inArray + "{$i})\nEnd for\n";
    };
    for (const char* where : {"Code > 0", "Code > 99"}) {
        const bool empty = std::string(where) == "Code > 99";
        for (const char* column : columns) {
            for (const auto& array : arrays) {
                const std::string select =
                    std::string("SELECT ") + column + " FROM Clients WHERE " + where + " ORDER BY Code";
                SCOPED_TRACE(select + " into " + array.fDeclare);
                const std::string declare = std::string("Declare ") + array.fDeclare + " array(";
                const std::string fill = std::string(";2)\n");
                ASSERT_EQ(Run(declare + "aBlock" + fill + "aBlock{1}:=" + array.fOld + "\n" + declare + "aLoaded" +
                              fill + "aLoaded{1}:=" + array.fOld +
                              "\n"
                              "Begin SQL\n" +
                              select +
                              " INTO :aBlock;\nEnd SQL\nvBlockOK:=OK\n"
                              "External sql login(\";DB8Z_SQL_LOCAL;\";\"\";\"\")\n"
                              "External sql execute(\"" +
                              select +
                              "\";aLoaded)\n"
                              "External sql load row(-1)\nvLoadedOK:=OK\n"
                              "External sql logout\n" +
                              describe("aBlock", "vBlock") + describe("aLoaded", "vLoaded")),
                          0);
                if (empty) {
                    // Loading rows past the end is no load: the commands
                    // keep their arrays and report it.
                    EXPECT_EQ(fHarness->Real("vBlockOK"), 1);
                    EXPECT_EQ(fHarness->Text("vBlock"), "0");
                    continue;
                }
                EXPECT_EQ(fHarness->Real("vBlockOK"), fHarness->Real("vLoadedOK"));
                EXPECT_EQ(fHarness->Text("vBlock"), fHarness->Text("vLoaded"));
            }
        }
    }
    // 10,000 rows: numbers written a run at a time, NULLs breaking the runs.
    const std::string big = "SELECT a.Code * 1000 + b.Code * 100 + c.Code * 10 + d.Code,"
                            " CASE WHEN (a.Code + b.Code) % 7 = 0 THEN NULL ELSE b.Amount * d.Code END"
                            " FROM Clients a, Clients b, Clients c, Clients d"
                            " ORDER BY a.Code, b.Code, c.Code, d.Code";
    ASSERT_EQ(Run("Declare longint array(aBlock;0)\nDeclare real array(aBlockToo;0)\n"
                  "Declare longint array(aLoaded;0)\nDeclare real array(aLoadedToo;0)\n"
                  "Begin SQL\n" +
                  big +
                  " INTO :aBlock, :aBlockToo;\nEnd SQL\nvBlockOK:=OK\n"
                  "External sql login(\";DB8Z_SQL_LOCAL;\";\"\";\"\")\n"
                  "External sql execute(\"" +
                  big +
                  "\";aLoaded;aLoadedToo)\n"
                  "External sql load row(-1)\nvLoadedOK:=OK\nExternal sql logout\n" +
                  describe("aBlock", "vBlock") + describe("aLoaded", "vLoaded") + describe("aBlockToo", "vBlockToo") +
                  describe("aLoadedToo", "vLoadedToo")),
              0);
    EXPECT_EQ(fHarness->Real("vBlockOK"), 1);
    EXPECT_EQ(fHarness->Real("vLoadedOK"), 1);
    EXPECT_EQ(fHarness->Text("vBlock").substr(0, 16), "10000|1111|1112|");
    EXPECT_EQ(fHarness->Text("vBlock"), fHarness->Text("vLoaded"));
    EXPECT_EQ(fHarness->Text("vBlockToo"), fHarness->Text("vLoadedToo"));
    // The texts themselves, beyond ASCII and NULL among them, as SQLite
    // keeps them.
    ASSERT_EQ(Run("Declare text array(aTexts;0)\nBegin SQL\n"
                  "SELECT CASE WHEN Code = 2 THEN NULL ELSE Name || ' \u00e9t\u00e9 \u2713' || char(128512) END"
                  " FROM Clients WHERE Code <= 3 ORDER BY Code INTO :aTexts;\nEnd SQL\nvOK:=OK\n"
                  "vTexts:=aTexts{1}+\"/\"+aTexts{2}+\"/\"+aTexts{3}\n"),
              0);
    EXPECT_EQ(fHarness->Real("vOK"), 1) << Errors();
    EXPECT_EQ(fHarness->Text("vTexts"), "c1 \u00e9t\u00e9 \u2713\U0001F600//c3 \u00e9t\u00e9 \u2713\U0001F600");
}

}   // namespace datatest
