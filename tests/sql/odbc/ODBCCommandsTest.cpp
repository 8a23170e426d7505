// The SQL connection commands against a real ODBC data source: the SQLite
// ODBC driver under the iODBC driver manager, through a data source named
// in a test-local odbc.ini and odbcinst.ini. Methods log in, execute with
// bound parameters and parameter arrays, load rows into variables, arrays
// and fields, set options and read the driver's last error; the data are
// checked with the sqlite3 command-line tool.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "../../Sources/CoreRuntime/support/DataFixture.h"
#include "../../app/dialogs/DialogScript.h"
#include "opening/folders/V8ZFolders.h"
#include "sql/detail/VSQLConnectDelegate.h"
#include "sql/detail/VSQLLoginSession.h"
#include "interpreter/context/VDBLanguageContext_interpreted.h"
#include "platform/core/VPictureValue.h"
#include "sql/detail/VBeginEndSQLSession.h"
#include "sql/VODBCCommands.h"
#include "sql/VSQLBlocks.h"
#include "sql/odbc/detail/VODBCConnection.h"
#include "sql/odbc/detail/VODBCRecordSet.h"
#include "values/Conversions.h"
#include "values/VLocalizedStrings.h"
#include "tests/sql/support/ODBCArrays.h"
#include "tests/sql/support/ODBCDrivers.h"

using sqltest::kSQLiteDriver;

namespace datatest {
namespace {

// Runs once per process, before the first case reads it, so the command sets are installed a
// single time however many cases follow. SetUp asserts the value, which also keeps the variable in
// use.
const bool sInstalled = [] {
    sql_InstallCommands();
    sql_InstallODBCCommands();
    return true;
}();

// Answers what the command wrote to its standard output. A command that ends with a non-zero
// status gives "!" in place of its output, so a failed tool run can't pass for a query without
// rows. Error output is not captured.
std::string Shell(const std::string& inCommand)
{
    std::string text;
    if (FILE* p = ::popen(inCommand.c_str(), "r")) {
        char buf[512];
        size_t n;
        // The buffer is not null-terminated, so each append takes exactly the n bytes read; the
        // loop ends when a read gives 0.
        while ((n = ::fread(buf, 1, sizeof buf, p)) > 0)
            text.append(buf, n);
        if (::pclose(p) != 0)
            return "!";
    }
    return text;
}

// Each case gets its own database file and ODBC configuration. The cases run language text through
// Run, usually after Login, then check the result from two sides: the variables the text left
// behind, read through the harness, and the file itself, read by a separate sqlite3 process
// through Tool.
class ODBCCommandsTest : public DataFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(sInstalled);
        // The skip leaves SetUp before the base fixture is set up, while TearDown still runs; that
        // is why TearDown tests fHarness before it uses it.
        if (!std::filesystem::exists(kSQLiteDriver))
            GTEST_SKIP() << "the SQLite ODBC driver (libsqliteodbc) is not installed";
        DataFixture::SetUp();
        fData = fDir + "/odbc.db";
        // The names chain together: the source shop names the driver SQLite3, and odbcinst.ini
        // maps that driver to the library's path. Each stream is a temporary that closes at the
        // end of its statement, so both files are complete on disk before a login makes the driver
        // manager read them.
        std::ofstream(fDir + "/odbcinst.ini") << "[SQLite3]\nDescription=SQLite3\nDriver=" << kSQLiteDriver << "\n";
        std::ofstream(fDir + "/odbc.ini")
            << "[ODBC Data Sources]\nshop=SQLite3\n\n[shop]\nDriver=SQLite3\nDatabase=" << fData << "\n";
        ::setenv("ODBCINI", (fDir + "/odbc.ini").c_str(), 1);
        ::setenv("ODBCINSTINI", (fDir + "/odbcinst.ini").c_str(), 1);
        ::setenv("ODBCSYSINI", fDir.c_str(), 1);
        // Counts errors instead of letting them stop the running text. This is why the cases
        // expect Run to answer 0 even when a command fails, and why they can read OK in the line
        // after it. The counter must be set to 0 before the method is made the error method, since
        // the method adds to it.
        fHarness->AddMethod("catch", "<>errors:=<>errors+1");
        ASSERT_EQ(fHarness->Run("<>errors:=0"), 0);
        fHarness->Context().SetOnErrorMethod(ovak::VString("catch"));
    }
    void TearDown() override
    {
        // The session is found through the harness's context, so it is deleted while the harness
        // is still there, ahead of the base fixture's tear-down.
        if (fHarness)
            ODBCCommands::Delete(&fHarness->Context());
        DataFixture::TearDown();
    }
    int Run(const std::string& inText) { return fHarness->Run(inText); }
    // Logs in to the data source and makes the table the cases use.
    void Login()
    {
        // OK is copied into vOK straight after the login because the later commands set OK too.
        // The load after CREATE TABLE matters: a statement without columns still has one
        // pseudo-row to load, and load row(-1), meaning all records, takes the statement to its
        // end.
        ASSERT_EQ(Run("External sql login(\"shop\";\"sa\";\"s3cret\")\nvOK:=OK\n"
                      "External sql execute(\"CREATE TABLE t (id INTEGER, name TEXT, big BIGINT, stamp TIMESTAMP, "
                      "price REAL, data BLOB)\")\n"
                      "External sql load row(-1)\n"),
                  0);
        ASSERT_EQ(fHarness->Real("vOK"), 1);
    }
    std::string Tool(const std::string& inSQL, const std::string& inFile = "")
    {
        // The statement stands inside double quotes in the shell command, so it may hold single
        // quotes but no double quote, dollar sign or backquote. The tool is another process
        // reading the file, so it sees committed rows only. An empty inFile means the ODBC
        // source's database; some cases pass the engine's own data file.
        return Shell("sqlite3 -readonly '" + (inFile.empty() ? fData : inFile) + "' \"" + inSQL + "\"");
    }
    // Whether the running code raised that language error, and all texts.
    bool Raised(int32_t inNumber)
    {
        // An error matches in either of two forms: the number as LanguageErrorCode converts it, or
        // the bare number itself.
        for (const auto& e : fHarness->Context().GetLastErrors())
            if (e->GetNumber() == ovak::VError(LanguageErrorCode(inNumber)) || int32_t(e->GetNumber()) == inNumber)
                return true;
        return false;
    }
    std::string AllErrorTexts()
    {
        // Each text is followed by "|", in the order of the context's list. Some cases depend on
        // that order: they check that the joined text begins with the driver's message.
        std::string all;
        for (const auto& e : fHarness->Context().GetLastErrors()) {
            ovak::VString t;
            e->GetErrorDescription(t);
            all += t.ToStdString() + "|";
        }
        return all;
    }
    std::string fData;
};

TEST_F(ODBCCommandsTest, BoundParametersRowsAndTypesRoundTrip)
{
    Login();
    // The text goes as a bound value: quotes in it never reach the SQL.
    ASSERT_EQ(Run("vName:=\"x'); DROP TABLE t; --\"\nvId:=1\nvBig:=1099511627776\n"
                  "External sql execute(\"INSERT INTO t (id, name, big, stamp, price) VALUES (:vId, :vName, :vBig, "
                  "'2020-01-02 03:04:05.123456789', 3.25)\")\n"
                  "External sql load row(-1)\nvOK:=OK\n"
                  "vId:=2\nvName:=\"bob\"\n"
                  "External sql execute(\"INSERT INTO t (id, name) VALUES (<<vId>>, :vName)\")\n"
                  "External sql load row(-1)\n"
                  "Declare longint array(aId;5)\nDeclare text array(aName;0)\n"
                  "External sql execute(\"SELECT id, name FROM t ORDER BY id\";aId;aName)\n"
                  "External sql load row(-1)\nvCount:=Array length(aId)\nvFirst:=aName{1}\nvEnd:=External sql is eof\n"
                  "External sql execute(\"SELECT big, price FROM t WHERE id = 1\";vBigOut;vPrice)\n"
                  "External sql load row(-1)\n"),
              0);
    // The text ran through both ways of writing a reference, :vName and <<vId>>. Only the count of
    // errors covers every statement here, as vOK was taken after the first INSERT and says nothing
    // about the later ones.
    EXPECT_EQ(fHarness->Real("<>errors"), 0) << AllErrorTexts();
    EXPECT_EQ(fHarness->Real("vOK"), 1);
    // Two rows can be counted only if the table still exists, so the DROP TABLE inside the name
    // was stored as text and not run.
    EXPECT_EQ(Tool("SELECT count(*) FROM t;"), "2\n");
    // aId was declared with 5 elements and has 2 after the load: the array takes the number of
    // rows in the result, growing or shrinking as needed. aName starts at 0 elements and grows.
    EXPECT_EQ(fHarness->Real("vCount"), 2);
    EXPECT_EQ(fHarness->Text("vFirst"), "x'); DROP TABLE t; --");
    EXPECT_EQ(fHarness->Real("vEnd"), 1);
    // 2^40 comes back whole (a 32-bit read would lose it).
    EXPECT_EQ(fHarness->Real("vBigOut"), 1099511627776.0);
    // 3.25 has an exact binary form, so comparing for equality is sound; a value such as 0.1 would
    // make the check depend on rounding.
    EXPECT_EQ(fHarness->Real("vPrice"), 3.25);
}
TEST_F(ODBCCommandsTest, StatementsWithoutColumnsGiveTheirRowCountThenTheEnd)
{
    Login();
    // The three-element array inserts three rows, so the UPDATE changes 3. That count is the
    // single value of the pseudo-row and lands in vChanged. The end is reported only once a load
    // has gone past the last row: 0 after the execute, 0 after the first load, 1 after the second.
    ASSERT_EQ(Run("Declare longint array(aId;3)\naId{1}:=1\naId{2}:=2\naId{3}:=3\n"
                  "External sql execute(\"INSERT INTO t (id) VALUES (:aId)\")\n"
                  "External sql load row(-1)\n"
                  "External sql execute(\"UPDATE t SET name = 'n'\";vChanged)\n"
                  "vBefore:=External sql is eof\n"
                  "External sql load row\nvAfterOne:=External sql is eof\n"
                  "External sql load row\nvAfterTwo:=External sql is eof\n"),
              0);
    EXPECT_EQ(fHarness->Real("<>errors"), 0) << AllErrorTexts();
    EXPECT_EQ(fHarness->Real("vChanged"), 3);
    EXPECT_EQ(fHarness->Real("vBefore"), 0);
    EXPECT_EQ(fHarness->Real("vAfterOne"), 0) << "the one pseudo-row was loaded, the end not yet reached";
    EXPECT_EQ(fHarness->Real("vAfterTwo"), 1);
    EXPECT_EQ(Tool("SELECT group_concat(name) FROM t;"), "n,n,n\n");
}

TEST_F(ODBCCommandsTest, ParameterArraysRunOncePerElementAndMustAgree)
{
    Login();
    // Both arrays are walked in step: execution 1 binds aId{1} with aName{1}, and so on, which
    // gives 1a, 2b and 3c. A pairing that slipped by one element would show in the joined text.
    ASSERT_EQ(Run("Declare longint array(aId;3)\nDeclare text array(aName;3)\n"
                  "aId{1}:=1\naId{2}:=2\naId{3}:=3\naName{1}:=\"a\"\naName{2}:=\"b\"\naName{3}:=\"c\"\n"
                  "External sql execute(\"INSERT INTO t (id, name) VALUES (:aId, :aName)\")\n"
                  "vOK:=OK\nExternal sql load row(-1)\n"),
              0);
    EXPECT_EQ(fHarness->Real("vOK"), 1) << AllErrorTexts();
    EXPECT_EQ(Tool("SELECT group_concat(id || name) FROM t;"), "1a,2b,3c\n");
    // The second argument false asks for an existing session only; without one the answer is null,
    // which other cases rely on to show that a login left nothing behind.
    ODBCCommands* session = ODBCCommands::Get(&fHarness->Context(), false);
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(session->GetConnection()->GetRecordSet()->GetProgressMessage().ToStdString(), "Binding in progress...");

    struct Case {
        const char* fDeclare;
        int32_t fError;
    };
    // Lengths 3 and 2 disagree and raise 9907. Two arrays of length 0 do agree, but give nothing
    // to execute, and raise 9912.
    const Case cases[] = {
        {"Declare longint array(aId;3)\nDeclare text array(aName;2)\n", 9907},
        {"Declare longint array(aId;0)\nDeclare text array(aName;0)\n", 9912},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fError);
        // OK is copied before the cancel, which could set it again. The cancel drops the refused
        // statement so that the next case starts without one.
        ASSERT_EQ(Run(std::string(c.fDeclare) +
                      "External sql execute(\"INSERT INTO t (id, name) VALUES (:aId, :aName)\")\nvOK:=OK\n"
                      "External sql cancel load\n"),
                  0);
        EXPECT_EQ(fHarness->Real("vOK"), 0);
        EXPECT_TRUE(Raised(c.fError)) << AllErrorTexts();
    }
    EXPECT_EQ(Tool("SELECT count(*) FROM t;"), "3\n") << "refused arrays insert nothing";
}

TEST_F(ODBCCommandsTest, ParameterArraysOfAnyLengthWriteEveryRowInOneTransaction)
{
    Login();
    ASSERT_EQ(Run(sqltest::ArrayTable()), 0);
    // Rows of earlier sizes stay in the table, so the total the language reads back is compared
    // with the running sum and not with the current size.
    int total = 0;
    for (const int size : sqltest::kArraySizes) {
        SCOPED_TRACE(size);
        ASSERT_EQ(Run(sqltest::ArrayRoundTrip(size)), 0);
        total += size;
        EXPECT_EQ(fHarness->Real("vWritten"), 1) << AllErrorTexts();
        EXPECT_EQ(fHarness->Real("vCount"), size);
        EXPECT_EQ(fHarness->Real("vBad"), 0);
        EXPECT_EQ(fHarness->Real("vTotal"), total);
        EXPECT_EQ(fHarness->Real("<>errors"), 0) << AllErrorTexts();
    }
    // Equal counts show that no row was written twice. The dash keeps the pairs apart: without it,
    // size 1 with n 23 and size 12 with n 3 would both read 123.
    EXPECT_EQ(Tool("SELECT count(*), count(DISTINCT size || '-' || n) FROM rows;"),
              std::to_string(total) + "|" + std::to_string(total) + "\n");

    // A row the database refuses part-way writes none of the array's rows:
    // the statement fails, and the rows before it are taken back.
    ASSERT_EQ(Run("<>errors:=0\n"
                  "External sql execute(\"CREATE TABLE once (n INTEGER PRIMARY KEY)\")\nExternal sql load row(-1)\n"
                  "Declare longint array(aOnce;40000)\n"
                  "For ($i;1;40000)\naOnce{$i}:=$i\nEnd for\naOnce{39000}:=5\n"
                  "External sql execute(\"INSERT INTO once (n) VALUES (:aOnce)\")\nvOK:=OK\n"
                  "External sql cancel load\n"),
              0);
    // Element 39000 repeats the value 5, which element 5 already holds, so the primary key refuses
    // it after 38999 good rows. The table being empty afterwards shows that those rows were undone
    // as well, including any sent in earlier batches.
    EXPECT_EQ(fHarness->Real("vOK"), 0);
    EXPECT_TRUE(Raised(9922)) << AllErrorTexts();
    EXPECT_EQ(Tool("SELECT count(*) FROM once;"), "0\n");

    // Long texts go fewer rows at a time, every row whole.
    ASSERT_EQ(Run("<>errors:=0\n"
                  "External sql execute(\"CREATE TABLE longs (t TEXT)\")\nExternal sql load row(-1)\n"
                  "vT:=\"x\"\nFor ($i;1;13)\nvT:=vT+vT\nEnd for\n"
                  "Declare text array(aLong;1500)\nFor ($i;1;1500)\naLong{$i}:=vT+Value to text($i)\nEnd for\n"
                  "External sql execute(\"INSERT INTO longs (t) VALUES (:aLong)\")\nvOK:=OK\n"
                  "External sql cancel load\n"),
              0);
    EXPECT_EQ(fHarness->Real("vOK"), 1) << AllErrorTexts();
    // "x" doubled 13 times is 8192 characters, and the element's number adds one to four digits:
    // 8193 for elements 1 to 9, 8196 from 1000 on. The numbers make every text different, so 1500
    // distinct values mean that no buffer was sent twice or mixed with its neighbour.
    EXPECT_EQ(Tool("SELECT count(*), count(DISTINCT t), min(length(t)), max(length(t)) FROM longs;"),
              "1500|1500|8193|8196\n");
}

TEST_F(ODBCCommandsTest, AReferenceWhoseValueCannotBeReadIsRefusedAtExecute)
{
    Login();
    // Refused where it is bound, not sent as whatever the buffer held.
    ASSERT_EQ(Run("External sql execute(\"SELECT :vNothingHere\";vX)\nvOK:=OK\n"), 0);
    // vNothingHere is never assigned. OK is read right after the execute, with no load in between,
    // so the refusal can only come from the binding.
    EXPECT_EQ(fHarness->Real("vOK"), 0);
    EXPECT_TRUE(Raised(9904)) << AllErrorTexts();
}

TEST_F(ODBCCommandsTest, OutputParametersAreWrittenBackAfterTheStatementRuns)
{
    Login();
    // The SQLite driver writes nothing into output parameters: what comes
    // back is the buffer as bound, the input/output values as sent and the
    // output-only text empty (its old value is gone).
    ASSERT_EQ(Run("vIn:=5\nvIO:=41.5\nvIOText:=\"abc\"\nvOut:=\"old\"\n"
                  "External sql set param(vIn;1)\nExternal sql set param(vIO;2)\n"
                  "External sql set param(vIOText;2)\nExternal sql set param(vOut;4)\n"
                  "External sql execute(\"INSERT INTO t (id, price, name) VALUES (?, ?, ? || coalesce(?, ''))\")\n"
                  "vOK:=OK\nExternal sql load row(-1)\n"),
              0);
    EXPECT_EQ(fHarness->Real("vOK"), 1) << AllErrorTexts();
    EXPECT_EQ(fHarness->Real("<>errors"), 0) << AllErrorTexts();
    // The four parameters match the question marks in the order of the set param calls. The
    // output-only one brings no old value, and coalesce turns a null into an empty text; without
    // it, 'abc' joined to null would make the whole name null.
    EXPECT_EQ(Tool("SELECT id, price, name FROM t;"), "5|41.5|abc\n");
    EXPECT_EQ(fHarness->Real("vIn"), 5);
    EXPECT_EQ(fHarness->Real("vIO"), 41.5);
    EXPECT_EQ(fHarness->Text("vIOText"), "abc");
    EXPECT_EQ(fHarness->Text("vOut"), "");
}

TEST_F(ODBCCommandsTest, FieldsAndPointersInTheStatementBecomeBoundParameters)
{
    Login();
    AddClient("ann", 11, 1);
    // Every way of writing a field names the same one.
    const char* const forms[] = {":[Clients]Code", ":[Clients].Code", ":[Clients].[Code]",
                                 ":Clients.Code",  ":Clients.[Code]", "<<[Clients]Code>>"};
    // vOut is set to 0 in each round, so the 12 (Code 11 plus 1) must come from this form of the
    // name and can't be left over from the one before.
    for (const char* form : forms) {
        SCOPED_TRACE(form);
        ASSERT_EQ(Run(std::string("Select all records([Clients])\nvOut:=0\n"
                                  "External sql execute(\"SELECT ") +
                      form + " + 1\";vOut)\nvOK:=OK\nExternal sql load row(-1)\n"),
                  0);
        EXPECT_EQ(fHarness->Real("vOK"), 1) << AllErrorTexts();
        EXPECT_EQ(fHarness->Real("vOut"), 12);
    }
    // Pointers stand for what they point to.
    ASSERT_EQ(Run("Select all records([Clients])\nvName:=\"dee\"\npName:=->vName\n"
                  "pCode:=->[Clients]Code\n"
                  "External sql execute(\"SELECT :pName || '/' || :pCode\";vJoined)\nvOK:=OK\n"
                  "External sql load row(-1)\n"),
              0);
    EXPECT_EQ(fHarness->Real("vOK"), 1) << AllErrorTexts();
    // pName leads to a variable and pCode to a field of the current record, so both kinds of
    // target are covered: "dee", the slash, then 11.
    EXPECT_EQ(fHarness->Text("vJoined"), "dee/11");

    // A field parameter walks the table's selection: one execution a record.
    AddClient("bob", 22, 2);
    // The selection is made again because bob was added after the last one. Both parameters belong
    // to the same table and move together through its two records, giving one INSERT for 11 and
    // ann and another for 22 and bob.
    ASSERT_EQ(Run("Select all records([Clients])\n"
                  "External sql execute(\"INSERT INTO t (id, name) VALUES (:[Clients]Code, :[Clients]Name)\")\n"
                  "vOK:=OK\nExternal sql load row(-1)\n"),
              0);
    EXPECT_EQ(fHarness->Real("vOK"), 1) << AllErrorTexts();
    // The inner SELECT fixes the order in which the rows are joined; a bare group_concat would
    // promise none.
    EXPECT_EQ(Tool("SELECT group_concat(id || name) FROM (SELECT * FROM t ORDER BY id);"), "11ann,22bob\n");

    // An unknown table or field, or a pointer to a pointer, stays in the
    // statement as written (and the driver refuses it).
    const char* const kept[] = {":[Nope]Code", ":[Clients]Nope", "<<ppName>>"};
    // For the last form, ppName points to pName, which still points to vName from the earlier Run:
    // variables outlive the text that set them. Following only one step would yield a pointer,
    // which is no value to bind.
    for (const char* text : kept) {
        SCOPED_TRACE(text);
        ASSERT_EQ(Run(std::string("ppName:=->pName\nExternal sql execute(\"SELECT ") + text +
                      "\";vOut)\nvOK:=OK\nExternal sql cancel load\n"),
                  0);
        EXPECT_EQ(fHarness->Real("vOK"), 0);
        EXPECT_TRUE(Raised(9922)) << AllErrorTexts();
    }
}

TEST_F(ODBCCommandsTest, BinaryColumnsLoadIntoPicturesAndTextLeavesThemUnchanged)
{
    Login();
    // A PNG of 3 by 2 pixels, and bytes that are no picture.
    const std::string png = "X'"
                            "89504E470D0A1A0A0000000D49484452000000030000000208020000001216F14D0000001149444154789C63F8"
                            "CFC0004130FA3F03003ED505FBA82E2F4D0000000049454E44AE426082'";
    ASSERT_EQ(
        Run("External sql execute(\"INSERT INTO t (id, data, name) VALUES (1, " + png +
            ", 'text'), (2, X'00010203', 'x'), (3, " + png +
            ", 'y')\")\n"
            "External sql load row(-1)\n"
            "Declare picture(vPic)\nDeclare picture(vKept)\nDeclare picture(vNone)\nDeclare picture array(aPic;0)\n"
            "External sql execute(\"SELECT data, data FROM t WHERE id = 1\";vPic;vKept)\nExternal sql load row(-1)\n"
            "External sql execute(\"SELECT name FROM t WHERE id = 1\";vKept)\nExternal sql load row(-1)\n"
            "External sql execute(\"SELECT data FROM t WHERE id = 2\";vNone)\nExternal sql load row(-1)\n"
            "External sql execute(\"SELECT data FROM t ORDER BY id\";aPic)\nExternal sql load row(-1)\n"
            "vA3:=aPic{3}\nvA2:=aPic{2}\nvCount:=Array length(aPic)\n"),
        0);
    EXPECT_EQ(fHarness->Real("<>errors"), 0) << AllErrorTexts();
    // The PNG's kind and size, or "" for no picture.
    auto picture = [&](const char* inName) -> std::string {
        // Three answers are kept apart: "?" when the variable is missing or does not convert to a
        // picture, "" for an empty picture, and otherwise kind and size. Without "?", a mistyped
        // name would look like an empty picture.
        const champvar_template<256>* cell = fHarness->Cell(inName);
        ovak::VPicture p;
        if (cell == nullptr || CVToVValue(*cell, p) != 0)
            return "?";
        return p.IsPictEmpty() ? "" : p.GetKindText().ToStdString() + " " + std::to_string(p.GetDataSize());
    };
    // The literal is X, a quote, two digits a byte and a closing quote, so 2n + 3 characters for n
    // bytes. Ten bytes make 23 characters; 23 / 2 is 11 in integer division, less 1 gives 10.
    const std::string expected = "image/png " + std::to_string(png.size() / 2 - 1);
    EXPECT_EQ(picture("vPic"), expected);
    // vKept was first filled from the data column together with vPic, and only then named as the
    // target for the text column, so there was a picture to lose.
    EXPECT_EQ(picture("vKept"), expected) << "a text column leaves the picture as it was";
    EXPECT_EQ(picture("vNone"), "") << "bytes that are no picture leave it empty";
    // Row 2 holds bytes that are no picture, yet it still takes its place in the array. Dropping
    // it would move row 3's picture to element 2.
    EXPECT_EQ(fHarness->Real("vCount"), 3) << "one element a row";
    EXPECT_EQ(picture("vA3"), expected);
    EXPECT_EQ(picture("vA2"), "");
}

TEST_F(ODBCCommandsTest, FieldTargetsCreateOneRecordPerRowOfOneTable)
{
    Login();
    AddClient("old", 99, 1);
    // Targets pair with columns by position, name to Name and id to Code. The record "old" is
    // there before the load, so the check also shows that loading adds records and leaves existing
    // ones alone.
    ASSERT_EQ(Run("External sql execute(\"INSERT INTO t (id, name) VALUES (1, 'ann'), (2, 'bob')\")\n"
                  "External sql load row(-1)\n"
                  "All records([Clients])\n"
                  "External sql execute(\"SELECT name, id FROM t ORDER BY id\";[Clients]Name;[Clients]Code)\n"
                  "External sql load row(-1)\nvOK:=OK\n"),
              0);
    EXPECT_EQ(fHarness->Real("vOK"), 1) << AllErrorTexts();
    // This reads the engine's data file, not the ODBC source. The joined order is the one in which
    // the table is read, old99 first although its code is the highest: ORDER BY applies to the
    // single aggregated row, not to the names inside it.
    EXPECT_EQ(Tool("SELECT group_concat(Name || Code) FROM Clients ORDER BY Code;", fDir + "/d.8zd"),
              "old99,ann1,bob2\n");
    struct Case {
        const char* fTargets;
        int32_t fError;
    };
    // All field targets must belong to one table, or 9909 is raised; fields and variables in one
    // statement raise 9910. Both are refused before a record is created, so the count below stays
    // at 3: old, ann and bob.
    const Case cases[] = {{"[Clients]Name;[Orders]Label", 9909}, {"[Clients]Name;vName", 9910}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fTargets);
        ASSERT_EQ(Run(std::string("External sql execute(\"SELECT name, id FROM t\";") + c.fTargets +
                      ")\nvOK:=OK\nExternal sql cancel load\n"),
                  0);
        EXPECT_EQ(fHarness->Real("vOK"), 0);
        EXPECT_TRUE(Raised(c.fError)) << AllErrorTexts();
    }
    EXPECT_EQ(Tool("SELECT count(*) FROM Clients;", fDir + "/d.8zd"), "3\n");
}

TEST_F(ODBCCommandsTest, OptionsWaitForTheLoginAndBadNumbersAreRefused)
{
    // With no login yet, setting an option is enough to create a session, which holds the values
    // by option number until a connection can take them.
    ASSERT_EQ(Run("External sql set options(4;7)\nExternal sql set options(100;\"WCHAR\")\n"), 0);
    ODBCCommands* session = ODBCCommands::Get(&fHarness->Context(), false);
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(session->GetPendingOptions().count(4), 1u) << "kept until a connection exists";
    ASSERT_EQ(Run("External sql login(\"shop\";\"\";\"\")\nExternal sql get option(4;vTimeout)\n"
                  "External sql get option(100;vSet)\nvSet:=vSet\n"),
              0);
    // The session is fetched again after each Run that logs in or out, since those commands may
    // delete or replace the object and leave an older pointer dangling.
    session = ODBCCommands::Get(&fHarness->Context(), false);
    ASSERT_NE(session, nullptr);
    EXPECT_TRUE(session->GetPendingOptions().empty());
    EXPECT_EQ(session->GetConnection()->GetRecordSet()->GetQueryTimeoutSet(), 7) << "applied at login";
    EXPECT_EQ(fHarness->Text("vSet"), "UTF-8") << "WCHAR changes nothing";
    EXPECT_EQ(fHarness->Real("<>errors"), 0);

    // An unknown number is refused, and once pending it stops the options
    // after it at the next login.
    ASSERT_EQ(
        Run("External sql logout\nExternal sql set options(7;1)\nvOK:=OK\nExternal sql set options(100;\"UTF-8\")\n"),
        0);
    EXPECT_TRUE(Raised(9903)) << AllErrorTexts();
    session = ODBCCommands::Get(&fHarness->Context(), false);
    ASSERT_NE(session, nullptr);
    // The refused option 7 is held along with 100. The options of the first login are no longer
    // among them, as that login emptied the list.
    EXPECT_EQ(session->GetPendingOptions().size(), 2u);
    ASSERT_EQ(Run("External sql login(\"shop\";\"\";\"\")\n"), 0);
    session = ODBCCommands::Get(&fHarness->Context(), false);
    ASSERT_NE(session, nullptr);
    // The list is emptied even though option 7 stops the applying, so a bad option can't come back
    // at every later login.
    EXPECT_TRUE(session->GetPendingOptions().empty());
}

TEST_F(ODBCCommandsTest, ErrorsLastErrorAndTheRowCountCheck)
{
    Login();
    ASSERT_EQ(Run("External sql get last err(vCode;vText;vState;vNative)\n"), 0);
    EXPECT_EQ(fHarness->Real("vCode"), 0);
    EXPECT_EQ(fHarness->Text("vText"), "");
    ASSERT_EQ(Run("External sql execute(\"SELEC nothing\")\nvOK:=OK\n"), 0);
    ASSERT_EQ(Run("External sql get last err(vCode;vText;vState;vNative)\n"), 0);
    EXPECT_EQ(fHarness->Real("vOK"), 0);
    EXPECT_TRUE(Raised(9922)) << AllErrorTexts();
    // The code reported is the general 9900, while the driver's own number goes to vNative. The
    // state is an ODBC SQLSTATE, which has five characters.
    EXPECT_EQ(fHarness->Real("vCode"), 9900);
    EXPECT_EQ(fHarness->Text("vState").size(), 5u);
    EXPECT_NE(fHarness->Text("vText").find("syntax"), std::string::npos) << fHarness->Text("vText");
    // The pushed diagnostics lose the bracketed names of manager and driver,
    // and keep the driver's number and words: no language error's words.
    EXPECT_EQ(AllErrorTexts().rfind("[ODBC 1] near \"SELEC\": syntax error", 0), 0u) << AllErrorTexts();
    // The language reads them on its error stack: the driver's message, then
    // the statement command's failure.
    ASSERT_EQ(Run("External sql execute(\"SELEC nothing\")\n"
                  "Declare longint array(aC;0)\nDeclare text array(aS;0)\nDeclare text array(aT;0)\n"
                  "Get last error(aC;aS;aT)\nvStack:=\"\"\n"
                  "For ($i;1;Array length(aC))\n"
                  "vStack:=vStack+aS{$i}+\" \"+Value to text(aC{$i})+\": \"+aT{$i}+\"|\"\nEnd for\n"),
              0);
    // The stack reads as component, space, number, colon, text and "|" for each entry, so the
    // driver's entry begins "ODBC 1: ". The "|" ahead of "8ZRT 9922" in the last check can only
    // close an earlier entry, which proves the order.
    const std::string stack = fHarness->Text("vStack");
    EXPECT_EQ(stack.rfind("ODBC 1: ", 0), 0u) << stack;
    EXPECT_NE(stack.find("near \"SELEC\": syntax error"), std::string::npos) << stack;
    EXPECT_EQ(stack.find('['), std::string::npos) << stack;
    EXPECT_NE(stack.find("|8ZRT 9922: "), std::string::npos) << stack;

    // -1 stands for all records and is the lowest value accepted; -2 is the first one outside the
    // range.
    ASSERT_EQ(Run("External sql load row(-2)\nvOK:=OK\n"), 0);
    EXPECT_EQ(fHarness->Real("vOK"), 0);
    EXPECT_NE(AllErrorTexts().find("Wrong parameter - should be -1(ODBC all records)<=Parameter<=2E9"),
              std::string::npos)
        << AllErrorTexts();

    // The first logout ends the session, so the second finds nothing to log out of and raises
    // 9901, as a statement without a login does.
    ASSERT_EQ(Run("External sql logout\nExternal sql logout\nvOK:=OK\n"), 0);
    EXPECT_TRUE(Raised(9901)) << AllErrorTexts();
    EXPECT_EQ(ODBCCommands::Get(&fHarness->Context(), false), nullptr);
}

TEST_F(ODBCCommandsTest, AFailedLoginLeavesNoSessionAndNeverShowsThePassword)
{
    ASSERT_EQ(Run("External sql login(\"nosuchsource\";\"sa\";\"pw-s3cret\")\nvOK:=OK\n"), 0);
    EXPECT_EQ(fHarness->Real("vOK"), 0);
    EXPECT_TRUE(Raised(9921)) << AllErrorTexts();
    EXPECT_EQ(AllErrorTexts().find("pw-s3cret"), std::string::npos);
    EXPECT_EQ(ODBCCommands::Get(&fHarness->Context(), false), nullptr);
    // Without parameters the login dialog shows once; cancelled, nothing
    // changes.
    fHarness->fDialogs.clear();
    ASSERT_EQ(Run("<>errors:=0\nExternal sql login\n"), 0);
    EXPECT_EQ(fHarness->Real("<>errors"), 0);
    // No scripted user is set up here: the harness notes the dialog's name and the command goes on
    // as if it had been cancelled. Comparing the whole list shows that the dialog appeared exactly
    // once.
    EXPECT_EQ(fHarness->fDialogs, std::vector<std::string>{"Intercepted Dialog: [ODBC Login]"});
    EXPECT_EQ(ODBCCommands::Get(&fHarness->Context(), false), nullptr);
}

TEST_F(ODBCCommandsTest, LongTextsGoInPiecesAndComeBackWholeUnderTheCap)
{
    Login();
    // "ab" doubled 14 times is 2 * 16384 = 32768 characters. The length is checked in the file as
    // well as in vBack, so a text cut while being sent is told apart from one cut while being
    // read.
    ASSERT_EQ(Run("vText:=\"ab\"\nFor($i;1;14)\nvText:=vText+vText\nEnd for\n"
                  "External sql execute(\"INSERT INTO t (id, name) VALUES (1, :vText)\")\n"
                  "External sql load row(-1)\n"
                  "External sql execute(\"SELECT name FROM t\";vBack)\nExternal sql load row(-1)\n"
                  "vSame:=(vBack=vText)\nvLength:=Length of a text(vBack)\n"),
              0);
    EXPECT_EQ(fHarness->Real("<>errors"), 0) << AllErrorTexts();
    EXPECT_EQ(Tool("SELECT length(name) FROM t;"), "32768\n");
    EXPECT_EQ(fHarness->Real("vLength"), 32768);
    EXPECT_EQ(fHarness->Real("vSame"), 1);

    // The cap is static and shared by all record sets of the process, so the old value is kept and
    // put back for the cases that follow.
    const int64_t saved = VODBCRecordSet::GetMaxLongData();
    VODBCRecordSet::SetMaxLongData(10000);
    ASSERT_EQ(Run("vBack:=\"kept\"\nExternal sql execute(\"SELECT name FROM t\";vBack)\nExternal sql load row(-1)\n"
                  "vLength:=Length of a text(vBack)\n"),
              0);
    VODBCRecordSet::SetMaxLongData(saved);
    // vBack held "kept" before the load. A length of 0, not 4, shows that a refused value empties
    // its target, unlike a text column loaded into a picture.
    EXPECT_EQ(fHarness->Real("vLength"), 0) << "a value beyond the cap is refused";
    EXPECT_NE(AllErrorTexts().find("larger than the data cap"), std::string::npos) << AllErrorTexts();
}

// The login dialog shown by a scripted user: cancelled it changes nothing;
// a data source chosen on the page of the user's sources logs in at once.
// The lists come from the driver manager, sorted, names cut to 31
// characters.
TEST_F(ODBCCommandsTest, TheLoginDialogChoosesTheDataSourceOnce)
{
    // Replaces the file that SetUp wrote; the environment variables already name this path. The
    // second source has a name of 40 characters, long enough to be cut.
    std::ofstream(fDir + "/odbc.ini")
        << "[ODBC Data Sources]\nshop=SQLite3\nabcdefghijabcdefghijabcdefghijabcdefghij=SQLite3\n\n[shop]\n"
        << "Driver=SQLite3\nDatabase=" << fData << "\n\n[abcdefghijabcdefghijabcdefghijabcdefghij]\nDriver=SQLite3\n"
        << "Database=" << fData << "\n";
    dialogtest::ScriptedUser user;
    user.Click("ODBC Login", "bCancel");
    ASSERT_EQ(Run("External sql login\nvOK:=OK\n"), 0);
    EXPECT_EQ(user.fShown, std::vector<std::string>{"ODBC Login"});
    EXPECT_EQ(ODBCCommands::Get(&fHarness->Context(), false), nullptr);

    std::vector<ovak::VString> listed;
    // The step runs inside the next Run, when the dialog is shown, and writes to listed by
    // reference, so listed must outlive that call.
    user.Then("ODBC Login", [&](V8ZDialog* d) {
        // Setting the tab's value does not change the page by itself; the object's action does.
        // With the TCP/IP page present, the user's sources are tab 2.
        d->SetLong(ovak::VString("ODBC_R_vOnglet"), 2);
        d->DoObjectAction(ovak::VString("ODBC_R_vOnglet"));
        (void)d->GetTextArray(ovak::VString("aODBCUserDSN"), listed);
        // The vector counts from 0 and the dialog's arrays from 1, hence i + 1: "shop" is second
        // in the sorted list and is selected as 2.
        for (size_t i = 0; i < listed.size(); ++i)
            if (listed[i].ToStdString() == "shop")
                d->SetArraySelection(ovak::VString("aODBCUserDSN"), int32_t(i + 1));
        d->SetString(ovak::VString("vODBCLogUserName"), ovak::VString("sa"), true);
        d->SetString(ovak::VString("vODBCLogPassword"), ovak::VString("pw"), true);
        d->DoObjectAction(ovak::VString("bOk"));
    });
    ASSERT_EQ(Run("External sql login\nvOK:=OK\nExternal sql execute(\"SELECT 7\";vSeven)\n"
                  "External sql load row\n"),
              0);
    EXPECT_EQ(user.fShown.size(), 2u);
    EXPECT_EQ(fHarness->Real("vOK"), 1) << AllErrorTexts();
    EXPECT_EQ(fHarness->Real("vSeven"), 7);
    std::vector<std::string> names;
    for (const auto& n : listed)
        names.push_back(n.ToStdString());
    // 31 characters of the long name are three runs of ten letters and one more "a".
    EXPECT_EQ(names, (std::vector<std::string>{"abcdefghijabcdefghijabcdefghija", "shop"}));
}

// Servers of the system come from the remote database shortcuts: one target
// per name (the first file read wins), files that do not parse skipped; an
// address edited before validation is what comes back. Without the TCP/IP
// page the first tab is the user's sources.
TEST_F(ODBCCommandsTest, TheLoginDialogOffersTheServersOfTheShortcuts)
{
    // The user's folders point into the test's folder while it runs.
    struct SavedVariable {
        // Points an environment variable elsewhere for as long as the object lives. The old value
        // is copied before setenv is called, because the pointer getenv gives may not survive the
        // change. Only the pointer to the name is stored, which is enough for the string literals
        // passed here.
        SavedVariable(const char* inName, const std::string& inValue) : fName(inName)
        {
            if (const char* old = ::getenv(inName)) {
                fOld = old;
                fHad = true;
            }
            ::setenv(inName, inValue.c_str(), 1);
        }
        // A variable that did not exist before is removed, not set to an empty text, since
        // programs may treat the two differently.
        ~SavedVariable()
        {
            if (fHad)
                ::setenv(fName, fOld.c_str(), 1);
            else
                ::unsetenv(fName);
        }
        const char* fName;
        std::string fOld;
        bool fHad = false;
    };
    const SavedVariable home("HOME", fDir), config("XDG_CONFIG_HOME", fDir + "/config"),
        data("XDG_DATA_HOME", fDir + "/data");
    // Retain8ZFolder hands over a reference that is already counted, so the pointer adopts it
    // without counting again. The folder must exist before the files below are written, because a
    // stream does not create directories.
    ovak::VRefPtr<ovak::VFolder> favorites =
        ovak::AdoptRef(ovak::Retain8ZFolder(ovak::eFolder_RemoteFavorites, true, nullptr));
    ASSERT_TRUE(favorites);
    const std::string folder = favorites->GetPath().GetPath().ToStdString();
    // Stops the case before it writes anything if the folder is not inside the test's own, so the
    // shortcuts can't end up among the user's real ones.
    ASSERT_EQ(folder.rfind(fDir, 0), 0u) << folder;
    std::ofstream(folder + "/a.8ZLink") << "<database_shortcut server_database_name=\"Shop\" "
                                           "server_path=\"10.0.0.1:19813\"/>";
    std::ofstream(folder + "/b.8ZLink") << "<database_shortcut server_database_name=\"Shop\" "
                                           "server_path=\"10.0.0.2\"/>";
    std::ofstream(folder + "/c.8ZLink") << "<database_shortcut server_database_name=";
    std::ofstream(folder + "/d.8ZLink") << "<database_shortcut server_database_name=\"Other\" "
                                           "server_path=\"10.0.0.3\"/>";

    dialogtest::ScriptedUser user;
    std::vector<ovak::VString> targets;
    ovak::VString first, chosen;
    user.Then("ODBC Login", [&](V8ZDialog* d) {
        (void)d->GetTextArray(ovak::VString("aODBCTcpIPTarget"), targets);
        (void)d->GetString(ovak::VString("vODBCNetworkAddr"), first);
        d->SetArraySelection(ovak::VString("aODBCTcpIPTarget"), 2);
        d->DoObjectAction(ovak::VString("aODBCTcpIPTarget"));
        (void)d->GetString(ovak::VString("vODBCNetworkAddr"), chosen);
        d->SetString(ovak::VString("vODBCNetworkAddr"), ovak::VString("10.0.0.9:19812"), true);
        d->DoObjectAction(ovak::VString("bOk"));
    });
    ovak::VString name("kept"), login("kept"), password("kept");
    EXPECT_EQ(SQLConnectDelegate::Show(nullptr, name, login, password, true), 0);
    ASSERT_EQ(targets.size(), 2u);
    EXPECT_EQ(targets[0].ToStdString(), "Other");
    EXPECT_EQ(targets[1].ToStdString(), "Shop");
    EXPECT_EQ(first.ToStdString(), "10.0.0.3");
    EXPECT_EQ(chosen.ToStdString(), "10.0.0.1:19813");
    // The address comes back with the prefix "IP:", which sets it apart from the plain name of a
    // data source such as "shop" below.
    EXPECT_EQ(name.ToStdString(), "IP:10.0.0.9:19812");

    // Without the TCP/IP page: tab 1 is the user's sources.
    user.Then("ODBC Login", [&](V8ZDialog* d) {
        d->SetLong(ovak::VString("ODBC_R_vOnglet"), 1);
        d->DoObjectAction(ovak::VString("ODBC_R_vOnglet"));
        std::vector<ovak::VString> sources;
        (void)d->GetTextArray(ovak::VString("aODBCUserDSN"), sources);
        for (size_t i = 0; i < sources.size(); ++i)
            if (sources[i].ToStdString() == "shop")
                d->SetArraySelection(ovak::VString("aODBCUserDSN"), int32_t(i + 1));
        d->DoObjectAction(ovak::VString("bOk"));
    });
    EXPECT_EQ(SQLConnectDelegate::Show(nullptr, name, login, password, false), 0);
    EXPECT_EQ(name.ToStdString(), "shop");

    // Cancelled: 100, the outputs as they were.
    user.Click("ODBC Login", "bCancel");
    name = ovak::VString("kept");
    EXPECT_EQ(SQLConnectDelegate::Show(nullptr, name, login, password, true), 100);
    EXPECT_EQ(name.ToStdString(), "kept");
}

// A missing driver manager is told in an alert (entry 13 of string list
// 49) and answers false; nothing is raised.
TEST_F(ODBCCommandsTest, AMissingDriverManagerIsToldInAnAlert)
{
    dialogtest::ScriptedUser user;
    EXPECT_TRUE(ODBC_LINKED(ODBC_EntryPoint()));
    EXPECT_TRUE(user.fAlerts.empty());
    // A null entry point stands in for the missing driver manager. The real one is tried first and
    // must give no alert, so the single alert found afterwards belongs to this call.
    EXPECT_FALSE(ODBC_LINKED(nullptr));
    ovak::VString text;
    // The expected text is read from the same string list, so the check holds in whatever language
    // the strings are.
    Localize8ZString(49, 13, text);
    EXPECT_EQ(user.fAlerts, std::vector<std::string>{text.ToStdString()});
    EXPECT_TRUE(ovak::VErrorContext::Current().IsEmpty());
}

// A login to the engine's own SQL server while an ODBC source is connected
// logs out of the source first; the statement commands then go to the
// engine, and after its logout to nothing.
TEST_F(ODBCCommandsTest, AnEngineLoginReplacesTheODBCConnection)
{
    Login();
    AddClient("eve", 5, 1);
    // The Clients table with eve exists in the engine's data, not in the ODBC source, so the name
    // can come back only if the statement went to the engine. vOK is taken right after the login
    // and speaks for that alone.
    ASSERT_EQ(Run("External sql login(\";DB8Z_SQL_LOCAL;\";\"\";\"\")\nvOK:=OK\n"
                  "External sql execute(\"SELECT Name FROM Clients WHERE Code = 5\";vName)\n"
                  "External sql load row\nExternal sql cancel load\nExternal sql logout\n"),
              0);
    EXPECT_EQ(fHarness->Real("vOK"), 1) << AllErrorTexts();
    EXPECT_EQ(fHarness->Real("<>errors"), 0) << AllErrorTexts();
    EXPECT_EQ(fHarness->Text("vName"), "eve");
    // Both kinds of session must be gone: the ODBC one was ended by the engine login, the engine's
    // own by the logout.
    EXPECT_EQ(ODBCCommands::Get(&fHarness->Context(), false), nullptr);
    EXPECT_EQ(sql_GetSQLLoginSession(&fHarness->Context()), nullptr);
    ASSERT_EQ(Run("External sql execute(\"SELECT 1\")\n"), 0);
    EXPECT_TRUE(Raised(9901)) << AllErrorTexts();
}

// A login with the operator "*" makes Begin SQL/End SQL blocks pass
// through to the source; after the logout they run on the engine again.
TEST_F(ODBCCommandsTest, ALoginForBlocksSendsThemToTheSource)
{
    AddClient("local", 1, 1);
    // Table b exists only in the source and Clients only in the engine, so each block succeeds
    // only on the side it is meant for. aName serves both: two names from the source first, then
    // "local" once the logout has sent blocks back to the engine.
    ASSERT_EQ(Run("External sql login(\"shop\";\"\";\"\";*)\n"
                  "External sql execute(\"CREATE TABLE b (id INTEGER, name TEXT)\")\nExternal sql load row(-1)\n"
                  "External sql execute(\"INSERT INTO b VALUES (1, 'from odbc'), (2, 'again')\")\n"
                  "External sql load row(-1)\n"
                  "Declare text array(aName;0)\n"
                  "Begin SQL\nSELECT name FROM b ORDER BY id INTO :aName;\nEnd SQL\n"
                  "vCount:=Array length(aName)\nvFirst:=aName{1}\n"
                  "External sql logout\n"
                  "Begin SQL\nSELECT Name FROM Clients INTO :aName;\nEnd SQL\n"
                  "vLocal:=aName{1}\n"),
              0);
    EXPECT_EQ(fHarness->Real("<>errors"), 0) << AllErrorTexts();
    EXPECT_EQ(fHarness->Real("vCount"), 2);
    EXPECT_EQ(fHarness->Text("vFirst"), "from odbc");
    EXPECT_EQ(fHarness->Text("vLocal"), "local");
    // The call returns a reference already retained, and false makes the pointer take it over
    // without adding another. After the logout, either no block session or one that does not pass
    // through is accepted.
    ovak::VRefPtr<VBeginEndSQLSession> blocks(sql_RetainBeginEndSQLSession(&fHarness->Context()), false);
    EXPECT_FALSE(blocks && blocks->IsPassThrough());
}

}   // namespace
}   // namespace datatest
