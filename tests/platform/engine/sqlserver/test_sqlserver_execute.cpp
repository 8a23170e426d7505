// The SQL server component on a real base: values bound, never pasted;
// writes through the engine's records (triggers, locks, sequence numbers,
// the process's transaction); DDL as engine structure; refused statements;
// query by SQL's selection; result values; the error numbers. The data file
// is inspected afterwards with the sqlite3 command-line tool.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../base/EngineFixture.h"
#include "platform/core/VProgressIndicator.h"
#include "platform/engine/DB8ZSQLServer.h"
#include "platform/engine/DB8ZTriggers.h"
#include "tests/support/ChildProcess.h"

using namespace ovak;
using namespace ovak::test;

namespace {

// Field numbers of "Item".
enum : int16_t { kName = 1, kQty, kPrice, kBorn, kNum };

// Runs the sqlite3 tool read-only on a file; its output, or "!" when it
// could not run.
std::string SQLiteTool(const std::string& inFile, const std::string& inSQL)
{
    // The status starts at a failure value, so a status that ChildOutput leaves untouched also
    // ends in "!" and does not pass for an empty result.
    int status = -1;
    std::string text = testsupport::ChildOutput({{"sqlite3", "-readonly", inFile, inSQL}}, &status);
    return status == 0 ? text : "!";
}

// Stands in for the application's triggers: it counts the calls by type and can refuse to save
// records of one chosen name. The tests read the counts as differences or from a fresh object.
class CountingTriggers : public DB8ZTriggerManager {
public:
    VError CallTrigger(DB8Z_TriggerType inType, CDB8ZRecord* inRecord, CDB8ZBaseContext*) override
    {
        // Counting comes before the refusal test, so a refused save is in the count too.
        ++fCalls[inType];
        // Deletes are let through even when a name is set, and with an empty fRefuseName nothing
        // is refused.
        if (fRefuseName.empty() || inType == DB8Z_Trigger_Delete)
            return VE_OK;
        VString name;
        inRecord->GetFieldValue(kName)->GetString(name);
        return name.ToStdString() == fRefuseName ? vThrowError(MakeError(kCOMPONENT_TOOLBOX, 77)) : VE_OK;
    }
    // Answers true whatever type and number are asked, so no kind of trigger is left uncalled on
    // this object's account.
    bool IsTriggerExisting(DB8Z_TriggerType, int16_t) override { return true; }
    // Indexed by the trigger type's own value, so the types passed in must lie between 0 and 3.
    int fCalls[4] = {0, 0, 0, 0};
    // The value of the Name field whose saves fail; empty refuses none.
    std::string fRefuseName;
};

// Gives each test a fresh base with the table "Item", one process context and one open session of
// the SQL component. Run parses and executes a text, fLast and Text show what came of it through
// the component, Count asks the engine, and Tool reads the data file from outside.
class SQLServerTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        VError err = VE_OK;
        fBase = Adopt(CDB8ZManager::Get()->CreateBase(Path("s.8zs"), nullptr, err));
        ASSERT_TRUE(fBase);
        // Only Name passes a length; the other fields keep the default of 0.
        auto def = [](const char* inName, int16_t inType, int32_t inLength = 0) {
            DB8ZFieldDef d;
            d.fName = inName;
            d.fType = inType;
            d.fLimitingLength = inLength;
            return d;
        };
        // The order here fixes the field numbers: the engine counts fields from 1, so these five
        // must stay in step with the enum kName to kNum.
        std::vector<DB8ZFieldDef> fields = {def("Name", DB8Z_String, 80), def("Qty", DB8Z_Long),
                                            def("Price", DB8Z_Real), def("Born", DB8Z_Time), def("Num", DB8Z_Long)};
        // Field numbers start at 1 and the vector at 0, hence the minus one: kNum is 5 and its
        // definition is fields[4].
        fields[kNum - 1].fAutoSequence = true;
        // Uniqueness gives the tests a simple way to make a write fail: inserting a name twice
        // must end in SQLS_ERR_CONSTRAINT.
        fields[kName - 1].fUnique = true;
        fTable = Adopt(fBase->CreateTable(VString("Item"), fields, err));
        ASSERT_TRUE(fTable);
        // The table exists before its data file is made, and this file is the one that Tool opens.
        ASSERT_EQ(fBase->CreateDataFile(Path("d.8zd")), VE_OK);
        fContext = Adopt(fBase->NewContext());
        fServer = Adopt(CSQLServer::RetainComponent(kSQLServerSignature));
        ASSERT_TRUE(fServer);
        // OpenSession writes the session's number into fSession, which every later call to the
        // server needs.
        ASSERT_EQ(fServer->OpenSession(fBase.Get(), fContext.Get(), true, 0, fSession), VE_OK);
    }
    void TearDown() override
    {
        // The session goes first, as it works on the base and the context; then the references to
        // context and table are dropped, and the base is closed while fBase still holds it.
        fServer->CloseSession(fSession);
        fServer->UnregisterDatabase(fBase.Get());
        fContext = nullptr;
        fTable = nullptr;
        fBase->Close();
        fBase = nullptr;
        EngineTest::TearDown();
    }
    // Parses and runs every statement of a text once, the values shared in
    // order; the first failure's number (0 for none).
    uint32_t Run(const char* inText, std::vector<const VValueSingle*> inValues = {}, VString* outText = nullptr)
    {
        SQLSDescription d;
        // The whole text is parsed before any statement runs, so a fault found in parsing leaves
        // even the earlier statements of the text undone.
        VError err = fServer->ParseStatements(fSession, VString(inText), d);
        if (err != VE_OK) {
            if (outText != nullptr)
                *outText = d.fErrorText;
            return ErrorNumber(err);
        }
        // Counts the values already handed to earlier statements, so that each statement takes the
        // next ones in line.
        size_t used = 0;
        for (int32_t i = 0; i < d.fCount; ++i) {
            SQLSDescription one;
            EXPECT_EQ(fServer->DescribeStatement(fSession, i, one), VE_OK);
            // Each statement takes as many values as it has parameter names. With two parameters
            // in the first statement and one in the second, the slices are [0, 2) and [2, 3). The
            // caller must pass at least as many values as the text has parameters, or the slice
            // runs past the end of inValues.
            std::vector<const VValueSingle*> values(inValues.begin() + long(used),
                                                    inValues.begin() + long(used + one.fParameterNames.size()));
            used += one.fParameterNames.size();
            SQLSExecution x;
            err = fServer->ExecuteStatement(fSession, i, values, VString(), -1, -1, false, false, nullptr, x);
            // Kept before the error is looked at, so fLast describes the failed statement too.
            // After a parse failure it still holds the execution of an earlier Run.
            fLast = x;
            if (err != VE_OK) {
                if (outText != nullptr)
                    *outText = x.fErrorText;
                // An engine or SQLite error must arrive translated: a failing execution has to
                // carry the SQL component's own signature, not that of the layer where it began.
                EXPECT_EQ(ErrorComponent(err), kSQLServerSignature);
                return ErrorNumber(err);
            }
        }
        return 0;
    }
    std::string Tool(const std::string& inSQL) { return SQLiteTool(fDir + "/d.8zd", inSQL); }
    // Counts through the engine in the test's own context, so writes of a transaction still open
    // are included. Tool runs in another process and sees only what is committed.
    int32_t Count()
    {
        VError err = VE_OK;
        return fTable->CountRecords(fContext.Get(), err);
    }
    // Reads a cell of the session's first statement, rows and columns counted from 0. SQL NULL and
    // an empty text both come out as an empty string, so tests that must tell them apart call
    // GetValue themselves.
    VString Text(int32_t inRow, int32_t inColumn)
    {
        VValueSingle* v = nullptr;
        EXPECT_EQ(fServer->GetValue(fSession, 0, inRow, inColumn, v), VE_OK);
        VString s;
        if (v != nullptr)
            v->GetString(s);
        // GetValue hands over a value that the caller owns; for SQL NULL the pointer is null and
        // the delete does nothing.
        delete v;
        return s;
    }

    VRefPtr<CDB8ZBase> fBase;
    VRefPtr<CDB8ZTable> fTable;
    VRefPtr<CDB8ZBaseContext> fContext;
    VRefPtr<CSQLServer> fServer;
    // Holds no session until SetUp opens one; tests that close and reopen put the new number here,
    // so that TearDown closes the right one.
    int64_t fSession = -1;
    // The last statement executed by Run. For a text of several statements it is the last one
    // reached, not the first.
    SQLSExecution fLast;
};

TEST_F(SQLServerTest, ValuesAreBoundNeverPastedAndReachTheDataFile)
{
    // Pasted into the statement, this text would end the literal and drop the table. Bound as a
    // value it must be stored, found and read back character for character.
    const VString hostile("x'); DROP TABLE \"Item\"; --");
    const VLong qty(7);
    const VReal price(2.5);
    ASSERT_EQ(Run("INSERT INTO Item (Name, Qty, Price) VALUES (:n, :q, :p)", {&hostile, &qty, &price}), 0u);
    const VString plain("plain");
    // Covers the other spellings at once: a bracketed table name, a parameter in double angle
    // brackets and one inside an expression. The bound 7 times 2 is stored as 14, and the Price
    // left out shows as nothing between two bars in the tool's output.
    ASSERT_EQ(Run("INSERT INTO [Item] (Name, Qty) VALUES (<<n>>, :q * 2)", {&plain, &qty}), 0u);
    EXPECT_EQ(Count(), 2);
    // The engine gave the sequence numbers, as for any new record.
    EXPECT_EQ(Tool("SELECT Name, Qty, Price, Num FROM Item ORDER BY Num;"),
              "x'); DROP TABLE \"Item\"; --|7|2.5|1\nplain|14||2\n");

    // The same text as a search value must match its own row alone, which shows that it is bound
    // in a WHERE clause too.
    ASSERT_EQ(Run("SELECT Name, Qty FROM Item WHERE Name = :n", {&hostile}), 0u);
    EXPECT_EQ(fLast.fRowCount, 1);
    EXPECT_EQ(fLast.fColumnCount, 2);
    EXPECT_EQ(Text(0, 0), hostile);
    EXPECT_EQ(Text(0, 1).ToStdString(), "7");
}

TEST_F(SQLServerTest, ResultValuesKeepTheirKindsAndNulls)
{
    VTime born;
    // The stamp is 20000 whole days of 86,400,000 milliseconds plus 3,723,000, that is 1 hour, 2
    // minutes and 3 seconds, so both the date and the time of day must survive. The LL suffix
    // makes the product 64 bits wide; it would overflow an int.
    born.FromStamp(86400000LL * 20000 + 3723000);
    const VString name("a");
    ASSERT_EQ(Run("INSERT INTO Item (Name, Born) VALUES (:n, :b)", {&name, &born}), 0u);
    // Qty was given no value, so the second column is NULL, and so is Qty + 0.5, since arithmetic
    // on NULL gives NULL.
    ASSERT_EQ(Run("SELECT Born, Qty, Qty + 0.5, 'text' FROM Item"), 0u);
    EXPECT_EQ(fServer->GetColumnKind(fSession, 0, 0), VK_TIME);
    // The column's kind comes out as a long although its only cell is NULL, so it cannot have been
    // taken from the stored value.
    EXPECT_EQ(fServer->GetColumnKind(fSession, 0, 1), VK_LONG);
    VValueSingle* v = nullptr;
    ASSERT_EQ(fServer->GetValue(fSession, 0, 0, 0, v), VE_OK);
    ASSERT_NE(v, nullptr);
    // The kind is asserted first because the cast on the next line is only valid for a VTime.
    ASSERT_EQ(v->GetValueKind(), VK_TIME);
    EXPECT_EQ(static_cast<VTime*>(v)->GetStamp(), born.GetStamp());
    delete v;
    // SQL NULL: no value.
    ASSERT_EQ(fServer->GetValue(fSession, 0, 0, 1, v), VE_OK);
    EXPECT_EQ(v, nullptr);
    ASSERT_EQ(fServer->GetValue(fSession, 0, 0, 2, v), VE_OK);
    EXPECT_EQ(v, nullptr);
    EXPECT_EQ(Text(0, 3).ToStdString(), "text");
    // The result has a single row, number 0, so row 1 is the first one out of range.
    EXPECT_EQ(ErrorNumber(fServer->GetValue(fSession, 0, 1, 0, v)), uint32_t(SQLS_ERR_RESULT_RANGE));
}

// A new session's statements take over the memory of the last closed
// session's results, never their rows: a smaller result of other columns
// reads as its own, in the new session and in a statement parsed again.
TEST_F(SQLServerTest, ResultsOfAClosedSessionLeaveNothingInTheNext)
{
    for (int i = 0; i < 50; ++i) {
        const VString name(("n" + std::to_string(i)).c_str());
        const VLong qty(i);
        ASSERT_EQ(Run("INSERT INTO Item (Name, Qty) VALUES (:n, :q)", {&name, &qty}), 0u);
    }
    // The large result comes first: 50 rows of three columns, so that anything left of it would
    // show up in the smaller results read below.
    ASSERT_EQ(Run("SELECT Name, Qty, Price FROM Item"), 0u);
    EXPECT_EQ(fLast.fRowCount, 50);
    // Closing gives up the large result, and the reopened session's number replaces the old one in
    // fSession.
    fServer->CloseSession(fSession);
    ASSERT_EQ(fServer->OpenSession(fBase.Get(), fContext.Get(), true, 0, fSession), VE_OK);
    // The first round is the new session's first use, the second replaces that session's own
    // earlier result by parsing the same text again.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "new session" : "parsed again");
        // The quantities run from 0 to 49, so the condition keeps 48 and 49. The one computed
        // column holds texts such as "x48" where the old result held the names "n0" onward.
        ASSERT_EQ(Run("SELECT 'x' || Qty FROM Item WHERE Qty >= 48 ORDER BY Qty"), 0u);
        EXPECT_EQ(fLast.fRowCount, 2);
        EXPECT_EQ(fLast.fColumnCount, 1);
        EXPECT_EQ(Text(0, 0).ToStdString(), "x48");
        EXPECT_EQ(Text(1, 0).ToStdString(), "x49");
        VValueSingle* v = nullptr;
        // Row 2 and, on the next line, column 1 both existed in the old result of 50 rows and
        // three columns. The limits must be those of the new result, two rows and one column.
        EXPECT_EQ(ErrorNumber(fServer->GetValue(fSession, 0, 2, 0, v)), uint32_t(SQLS_ERR_RESULT_RANGE));
        EXPECT_EQ(ErrorNumber(fServer->GetValue(fSession, 0, 0, 1, v)), uint32_t(SQLS_ERR_RESULT_RANGE));
    }
}

// A pass over every cell in row order hands each cell as GetValue makes it:
// field columns of each kind, computed columns whose cells vary by row, SQL
// NULL; a sink's failure ends the pass with its error.
TEST_F(SQLServerTest, ARowPassHandsTheCellsGetValueMakes)
{
    VTime born;
    born.FromStamp(86400000LL * 20000 + 3723000);
    // One name of a single character and one of 25, so the pass meets both a short and a long text
    // in the same column.
    const VString a("a"), b("a longer name than eleven");
    const VLong q1(4), q2(-7);
    const VReal p1(2.25);
    ASSERT_EQ(Run("INSERT INTO Item (Name, Qty, Price, Born) VALUES (:n, :q, :p, :b)", {&a, &q1, &p1, &born}), 0u);
    // Price and Born are left out here, so these two field columns hold a value in the first row
    // and NULL in the second.
    ASSERT_EQ(Run("INSERT INTO Item (Name, Qty) VALUES (:n, :q)", {&b, &q2}), 0u);
    // Nine columns over two rows make 18 cells. The CASE gives the text 'plus' for the quantity 4
    // and the integer itself for -7, so a column's cells cannot be read by the kind of its first
    // one.
    ASSERT_EQ(Run("SELECT Name, Qty, Price, Born, Num, Qty * 3, Qty + 0.5, NULL, "
                  "CASE WHEN Qty > 0 THEN 'plus' ELSE Qty END FROM Item ORDER BY Num"),
              0u);
    ASSERT_EQ(fLast.fRowCount, 2);
    ASSERT_EQ(fLast.fColumnCount, 9);

    // Each call becomes a value of its own (null for SQL NULL), in order.
    struct Recorder : CSQLServer::IColumnSink {
        // The row number as the pass gave it and the value, which the recorder owns; a null
        // pointer stands for SQL NULL.
        std::vector<std::pair<int32_t, std::unique_ptr<VValueSingle>>> fCells;
        // The call that fails, counted from 1; -1 is no possible count, so the pass runs to its
        // end.
        int32_t fFailAt = -1;
        // Takes ownership of inValue. Every kind of call ends here, so the order of fCells is the
        // order in which the cells were handed over.
        VError Add(int32_t inRow, VValueSingle* inValue)
        {
            fCells.emplace_back(inRow, inValue);
            // The cell is stored before the failure is returned, so the failing call is part of
            // the size: stopping at 11 leaves 11 cells.
            return int32_t(fCells.size()) == fFailAt ? MakeError(kCOMPONENT_TOOLBOX, 78) : VE_OK;
        }
        VError Null(int32_t inRow) override { return Add(inRow, nullptr); }
        // The value arrives by reference, so a clone is kept that the recorder can own.
        VError Value(int32_t inRow, const VValueSingle& inValue) override { return Add(inRow, inValue.Clone()); }
        VError Long(int32_t inRow, int32_t inValue) override { return Add(inRow, new VLong(inValue)); }
        VError Long8(int32_t inRow, int64_t inValue) override { return Add(inRow, new VLong8(inValue)); }
        VError Real(int32_t inRow, double inValue) override { return Add(inRow, new VReal(inValue)); }
        // Text comes as units with a count, and the string is built from that count without
        // relying on a terminator.
        VError Text(int32_t inRow, const UniChar* inUnits, VIndex inCount) override
        {
            return Add(inRow, new VString(inUnits, inCount));
        }
    } all;
    ASSERT_EQ(fServer->ReadRows(fSession, 0, all), VE_OK);
    ASSERT_EQ(all.fCells.size(), 18u);
    for (int32_t r = 0; r < 2; ++r)
        for (int32_t c = 0; c < 9; ++c) {
            // Cells come row by row, so row 1, column 8 is at 1 * 9 + 8 = 17, the last of the 18.
            const auto& [row, got] = all.fCells[size_t(r * 9 + c)];
            EXPECT_EQ(row, r);
            VValueSingle* raw = nullptr;
            ASSERT_EQ(fServer->GetValue(fSession, 0, r, c, raw), VE_OK);
            std::unique_ptr<VValueSingle> want(raw);
            // Whether both are null is settled first, because the comparisons below dereference
            // both pointers.
            ASSERT_EQ(got == nullptr, want == nullptr) << r << "," << c;
            if (want == nullptr)
                continue;
            EXPECT_EQ(got->GetValueKind(), want->GetValueKind()) << r << "," << c;
            VString gotText, wantText;
            got->GetString(gotText);
            want->GetString(wantText);
            EXPECT_EQ(gotText, wantText) << r << "," << c;
            // Reals are also compared as numbers, since two different doubles can share one text.
            if (want->GetValueKind() == VK_REAL) {
                EXPECT_EQ(got->GetReal(), want->GetReal()) << r << "," << c;
            }
        }
    // The row of -7 gives the integer in the column whose first value is a text.
    EXPECT_EQ(all.fCells[17].second->GetLong8(), -7);

    Recorder stopped;
    // The eleventh cell is the second one of the second row (9 + 2), so the pass must stop in the
    // middle of a row, not merely between rows.
    stopped.fFailAt = 11;
    // The sink's error must come back unchanged, not turned into one of the component's own
    // numbers.
    EXPECT_EQ(fServer->ReadRows(fSession, 0, stopped), MakeError(kCOMPONENT_TOOLBOX, 78));
    EXPECT_EQ(stopped.fCells.size(), 11u);
    Recorder none;
    // Only statement 0 was parsed. A wrong statement and, on the next line, a session that is not
    // open have separate numbers, and neither may reach the sink, which is why the recorder stays
    // empty.
    EXPECT_EQ(ErrorNumber(fServer->ReadRows(fSession, 5, none)), uint32_t(SQLS_ERR_STATEMENT_INDEX));
    EXPECT_EQ(ErrorNumber(fServer->ReadRows(fSession + 1000, 0, none)), uint32_t(SQLS_ERR_NO_SESSION));
    EXPECT_TRUE(none.fCells.empty());
}

// A star gives the table's fields, in their order, and none of the columns
// the engine keeps for itself in each record's row; a column named so in a
// select list is not one of the table's either.
TEST_F(SQLServerTest, AStarGivesTheTablesFieldsOnly)
{
    const VString name("a");
    const VLong qty(3);
    ASSERT_EQ(Run("INSERT INTO Item (Name, Qty) VALUES (:n, :q)", {&name, &qty}), 0u);
    // Each case gives the statement, its number of columns and the text of its first cell. The
    // star stands for five fields, so Qty in front of it makes six columns and puts "3" first.
    struct Case {
        const char* fSQL;
        int32_t fColumns;
        const char* fFirst;
    } cases[] = {
        {"SELECT * FROM Item", 5, "a"},
        {"SELECT Item.* FROM Item", 5, "a"},
        {"SELECT Qty, * FROM Item", 6, "3"},
        {"SELECT * FROM Item AS i WHERE i.Qty = 3", 5, "a"},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(Run(c.fSQL), 0u) << c.fSQL;
        EXPECT_EQ(fLast.fColumnCount, c.fColumns) << c.fSQL;
        EXPECT_EQ(Text(0, 0).ToStdString(), c.fFirst) << c.fSQL;
        // In each case the star comes last in the list, so the last column is Num, a long. A
        // column of the engine's own appended to the row would take its place or change the count.
        EXPECT_EQ(fServer->GetColumnKind(fSession, 0, c.fColumns - 1), VK_LONG) << c.fSQL;
    }
    EXPECT_NE(Run("SELECT db8z_stamp FROM Item"), 0u);
}

TEST_F(SQLServerTest, WritesRunTriggersAndHonourLocksAndTransactions)
{
    // The base is given a plain pointer to this local object, so it must be taken off again before
    // the test ends.
    CountingTriggers triggers;
    // The call returns the manager set before; null shows that the base had none.
    ASSERT_EQ(DB8ZSetTriggerManager(fBase.Get(), &triggers), nullptr);
    ASSERT_EQ(Run("INSERT INTO Item (Name, Qty) VALUES ('a', 1), ('b', 2), ('c', 3)"), 0u);
    // One statement with three rows of values saves three records, so the trigger runs once per
    // record, not once per statement.
    EXPECT_EQ(triggers.fCalls[DB8Z_Trigger_SaveNew], 3);
    // Only "b" and "c" match, so two save triggers run and the quantities become 1, 12 and 13.
    ASSERT_EQ(Run("UPDATE Item SET Qty = Qty + 10 WHERE Qty >= 2"), 0u);
    EXPECT_EQ(triggers.fCalls[DB8Z_Trigger_SaveExisting], 2);
    EXPECT_EQ(Tool("SELECT group_concat(Qty) FROM Item;"), "1,12,13\n");

    // A trigger that refuses one record of a statement undoes the whole statement.
    triggers.fRefuseName = "c";
    // The triggers let "a" and "b" through and refuse "c", yet the quantities must stay 1, 12 and
    // 13.
    EXPECT_NE(Run("UPDATE Item SET Qty = 0"), 0u);
    EXPECT_EQ(Tool("SELECT group_concat(Qty) FROM Item;"), "1,12,13\n");
    triggers.fRefuseName.clear();

    // Another process holds record "b": the statement fails and changes nothing.
    auto other = Adopt(fBase->NewContext());
    VError err = VE_OK;
    // Record 2 is "b", the second one inserted. The check that it is not read-only proves that the
    // other context really has the lock; without it the failures below would prove nothing.
    auto held = Adopt(fTable->LoadRecord(2, DB8Z_Lock, other.Get(), err));
    ASSERT_TRUE(held);
    ASSERT_FALSE(held->IsReadOnly());
    VString text;
    EXPECT_EQ(Run("UPDATE Item SET Qty = 0", {}, &text), uint32_t(SQLS_ERR_RECORD_LOCKED));
    EXPECT_FALSE(text.ToStdString().empty());
    EXPECT_EQ(Run("DELETE FROM Item"), uint32_t(SQLS_ERR_RECORD_LOCKED));
    EXPECT_EQ(Tool("SELECT group_concat(Qty) FROM Item;"), "1,12,13\n");
    // The failures above reach the caller by the returned number and text alone; an engine error
    // left on the stack would be reported a second time.
    EXPECT_EQ(VErrorContext::Current().GetCount(), 0u) << "engine errors stay off the task's stack";
    held = nullptr;
    // Taken as a starting point because the refused DELETE above may already have called the
    // trigger for a record before it met the lock.
    const int deletes = triggers.fCalls[DB8Z_Trigger_Delete];
    // Only "c" with 13 is above 12, so one record goes and two stay, the number the counts below
    // start from.
    EXPECT_EQ(Run("DELETE FROM Item WHERE Qty > 12"), 0u);
    EXPECT_EQ(triggers.fCalls[DB8Z_Trigger_Delete], deletes + 1);

    // The process's own transaction holds the statement's writes.
    ASSERT_EQ(fContext->StartTransaction(), VE_OK);
    ASSERT_EQ(Run("INSERT INTO Item (Name) VALUES ('t')"), 0u);
    // The two records left and the new one, as seen from inside the open transaction.
    EXPECT_EQ(Count(), 3);
    ASSERT_EQ(fContext->RollBackTransaction(), VE_OK);
    EXPECT_EQ(Count(), 2);
    // So do transactions that SQL starts.
    ASSERT_EQ(Run("START TRANSACTION; INSERT INTO Item (Name) VALUES ('u'); ROLLBACK"), 0u);
    EXPECT_EQ(Count(), 2);
    // The ROLLBACK must also have ended the transaction in the context, or later statements would
    // go on inside it.
    EXPECT_EQ(fContext->CurrentTransactionLevel(), 0);
    // Hands the base back without triggers; the returned pointer shows that the test's own manager
    // was still the one in place.
    EXPECT_EQ(DB8ZSetTriggerManager(fBase.Get(), nullptr), &triggers);
}

TEST_F(SQLServerTest, EngineAndSQLiteFailuresMapToComponentNumbers)
{
    ASSERT_EQ(Run("INSERT INTO Item (Name) VALUES ('a')"), 0u);
    const VLong one(1);
    struct Case {
        const char* fText;
        std::vector<const VValueSingle*> fValues;
        uint32_t fNumber;
    };
    // The same mistake can have two numbers: a missing table is a syntax error in a SELECT but
    // SQLS_ERR_TABLE_NOT_FOUND in an INSERT. The values are there because Run takes one for each
    // parameter a text names, even where the statement is then refused.
    const Case cases[] = {
        {"INSERT INTO Item (Name) VALUES ('a')", {}, SQLS_ERR_CONSTRAINT},   // unique field
        {"SELEC 1", {}, SQLS_ERR_UNSUPPORTED},
        {"SELECT FROM WHERE", {}, SQLS_ERR_SYNTAX},
        {"SELECT * FROM Missing", {}, SQLS_ERR_SYNTAX},
        {"INSERT INTO Missing VALUES (1)", {}, SQLS_ERR_TABLE_NOT_FOUND},
        {"INSERT INTO Item (Nope) VALUES (1)", {}, SQLS_ERR_FIELD_NOT_FOUND},
        {"UPDATE Item SET Nope = 1", {}, SQLS_ERR_FIELD_NOT_FOUND},
        {"INSERT INTO Item (Name, Qty) VALUES (:a)", {&one}, SQLS_ERR_PARAMETER_COUNT},
        {"CREATE TABLE Item (a INT)", {}, SQLS_ERR_CONSTRAINT},
        {"CREATE TABLE T2 (a GEOMETRY)", {}, SQLS_ERR_BAD_TYPE},
        {"EXECUTE IMMEDIATE :t", {&one}, SQLS_ERR_UNSUPPORTED},
        {"USE DATABASE nowhere", {}, SQLS_ERR_EXECUTION},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fText);
        VString text;
        EXPECT_EQ(Run(c.fText, c.fValues, &text), c.fNumber);
        EXPECT_FALSE(text.ToStdString().empty());
    }
    // The record made at the start is still the only one, so no failing statement left anything
    // behind.
    EXPECT_EQ(Count(), 1);
    EXPECT_EQ(VErrorContext::Current().GetCount(), 0u);
}

TEST_F(SQLServerTest, StatementsThatWouldBypassTheEngineAreRefused)
{
    ASSERT_EQ(Run("INSERT INTO Item (Name) VALUES ('a')"), 0u);
    // The WITH statement begins like a query and ends in a DELETE, so its first word does not tell
    // what it does. RETURNING and UPDATE ... FROM are forms whose plain versions are accepted
    // elsewhere.
    const char* refused[] = {
        "PRAGMA writable_schema = 1",
        "ATTACH DATABASE '/tmp/x.db' AS x",
        "REPLACE INTO Item (Name) VALUES ('b')",
        "INSERT INTO sqlite_master VALUES (1, 2, 3, 4, 5)",
        "WITH x AS (SELECT 1) DELETE FROM Item",
        "INSERT INTO Item (Name) SELECT 'c' RETURNING *",
        "UPDATE Item SET Name = 'z' FROM Item AS other",
        "DELETE FROM Item RETURNING Name",
        "VACUUM",
        "DROP VIEW v",
    };
    for (const char* text : refused) {
        SCOPED_TRACE(text);
        // Any number but 0 will do here; the test fixes that these are refused, not with which
        // error.
        EXPECT_NE(Run(text), 0u);
    }
    // The one name "a" shows that none of 'b', 'c' or 'z' was written and that neither DELETE took
    // effect.
    EXPECT_EQ(Tool("SELECT group_concat(Name) FROM Item;"), "a\n");
    EXPECT_EQ(Tool("SELECT count(*) FROM sqlite_master WHERE name = 'x';"), "0\n");
}

TEST_F(SQLServerTest, DDLBecomesEngineStructure)
{
    // Inside brackets a doubled closing bracket stands for one, so the table is named Or]der, the
    // name looked up below.
    ASSERT_EQ(Run("CREATE TABLE [Or]]der] (Id BIGINT PRIMARY KEY, Label VARCHAR(20) NOT NULL, Note TEXT, "
                  "At TIMESTAMP, Ok BOOLEAN); CREATE UNIQUE INDEX OrdLabel ON [Or]]der] (Label)"),
              0u);
    // RetainTableByName gives a reference that belongs to the caller; false makes the pointer take
    // it over without adding another.
    VRefPtr<CDB8ZTable> t(fBase->RetainTableByName(VString("Or]der")), false);
    ASSERT_TRUE(t);
    ASSERT_EQ(t->CountFields(), 5);
    EXPECT_EQ(t->GetField(1)->GetTyp(), DB8Z_Long8);
    EXPECT_EQ(t->GetField(2)->GetTyp(), DB8Z_String);
    EXPECT_EQ(t->GetField(2)->GetLimitingLength(), 20);
    EXPECT_TRUE(t->GetField(2)->IsNotNull());
    EXPECT_EQ(t->GetField(3)->GetTyp(), DB8Z_Text);
    EXPECT_EQ(t->GetField(4)->GetTyp(), DB8Z_Time);
    EXPECT_EQ(t->GetField(5)->GetTyp(), DB8Z_Bool);
    EXPECT_TRUE(t->HasPrimaryKey());
    // Label was declared without an index, so this comes from the CREATE INDEX in the second
    // statement of the text.
    EXPECT_TRUE(t->GetField(2)->IsIndexed());
    ASSERT_EQ(Run("ALTER TABLE [Or]]der] ADD COLUMN Extra INT; INSERT INTO [Or]]der] (Id, Label) VALUES (1, 'x')"), 0u);
    // The table object fetched before the ALTER shows the sixth field, so it follows the structure
    // and need not be looked up again.
    EXPECT_EQ(t->CountFields(), 6);
    // The Id differs, so it is the unique index on Label that refuses the second 'x'.
    EXPECT_EQ(Run("INSERT INTO [Or]]der] (Id, Label) VALUES (2, 'x')"), uint32_t(SQLS_ERR_CONSTRAINT));
    // The last DROP meets a table already gone, and IF EXISTS must turn that into success.
    ASSERT_EQ(Run("DROP INDEX OrdLabel; DROP TABLE [Or]]der]; DROP TABLE IF EXISTS [Or]]der]"), 0u);
    // The variable t still holds the dropped table, but the base must no longer find it by name.
    EXPECT_FALSE(VRefPtr<CDB8ZTable>(fBase->RetainTableByName(VString("Or]der")), false));
}

// An INSERT run again reads its table and columns again once the structure
// changed: a renamed column is no longer found, a dropped table neither.
TEST_F(SQLServerTest, AnInsertRunAgainFollowsStructureChanges)
{
    SQLSDescription d;
    // Parsed once for the whole test. The lambda below only executes, so whatever the statement
    // remembers from one run is put to the test in the next.
    ASSERT_EQ(fServer->ParseStatements(fSession, VString("INSERT INTO Item (Name, Qty) VALUES (:n, :q)"), d), VE_OK);
    auto run = [&](const char* inName) {
        const VString n(inName);
        const VLong q(1);
        SQLSExecution x;
        return ErrorNumber(
            fServer->ExecuteStatement(fSession, 0, {&n, &q}, VString(), -1, -1, false, false, nullptr, x));
    };
    ASSERT_EQ(run("a"), 0u);
    ASSERT_EQ(run("b"), 0u);
    // Each addition gives back its record's lock when done: another process
    // may take both records at once.
    auto other = Adopt(fBase->NewContext());
    for (int32_t id : {1, 2}) {
        VError err = VE_OK;
        auto r = Adopt(fTable->LoadRecord(id, DB8Z_Lock, other.Get(), err));
        ASSERT_TRUE(r);
        EXPECT_FALSE(r->IsReadOnly()) << id;
    }
    // Inside a transaction the locks stay until its end.
    ASSERT_EQ(fContext->StartTransaction(), VE_OK);
    ASSERT_EQ(run("t1"), 0u);
    ASSERT_EQ(run("t2"), 0u);
    // The two new records take numbers 3 and 4, after "a" and "b".
    for (int32_t id : {3, 4}) {
        VError err = VE_OK;
        auto r = Adopt(fTable->LoadRecord(id, DB8Z_Lock, other.Get(), err));
        // The other context may get no record at all or one it can only read; both mean that it
        // did not get the lock.
        EXPECT_TRUE(!r || r->IsReadOnly()) << id;
    }
    ASSERT_EQ(fContext->RollBackTransaction(), VE_OK);
    // The parsed statement still names Qty, so once the field is called Quantity the next run must
    // fail, although the field's number has not changed.
    ASSERT_EQ(fTable->GetField(kQty)->SetName(VString("Quantity"), fContext.Get()), VE_OK);
    EXPECT_EQ(run("c"), uint32_t(SQLS_ERR_FIELD_NOT_FOUND));
    // With the old name back the same statement must work again, so the failure must not stick to
    // it.
    ASSERT_EQ(fTable->GetField(kQty)->SetName(VString("Qty"), fContext.Get()), VE_OK);
    EXPECT_EQ(run("c"), 0u);
    // The rollback took "t1" and "t2", and the failed run of "c" added nothing, so "c" is there
    // once.
    EXPECT_EQ(Tool("SELECT group_concat(Name || Qty, ',') FROM Item;"), "a1,b1,c1\n");
    // The fixture's own reference to the table is let go before the table is dropped; TearDown
    // setting it to null again does no harm.
    fTable = nullptr;
    VRefPtr<CDB8ZTable> item(fBase->RetainTableByName(VString("Item")), false);
    ASSERT_EQ(fBase->DropTable(item.Get()), VE_OK);
    EXPECT_EQ(run("d"), uint32_t(SQLS_ERR_TABLE_NOT_FOUND));
}

// A statement run once per row of values (a block's arrays) behaves as one
// call a row: each row's record, triggers and locks as its own execution
// makes them, and the first failure ends the run with the rows before it
// kept, whether it comes from a row's values, its execution, a structure
// changed between rows or the session closed meanwhile.
TEST_F(SQLServerTest, RowsRunOneExecutionEachUntilTheFirstFailure)
{
    CountingTriggers triggers;
    ASSERT_EQ(DB8ZSetTriggerManager(fBase.Get(), &triggers), nullptr);
    struct Case {
        const char* fStatement;
        std::vector<const char*> fNames;   // the rows' names, the row number their quantity
        int32_t fFailingValues;            // the row whose values cannot be read (-1: none)
        const char* fBetweenRows;          // done after the first row: "rename", "close" or ""
        uint32_t fNumber;
        int32_t fDone;    // the executions taken by the caller
        int32_t fSaves;   // the new records' save triggers run
        const char* fData;
    };
    // In the second case the repeated "a" fails in the third row: two executions reach the caller,
    // but three save triggers run, as the trigger is called before the unique field refuses the
    // record. In the third case the values of row 1 cannot be read, so its trigger is not run and
    // both counts stay at 1.
    const Case cases[] = {
        {"INSERT INTO Item (Name, Qty) VALUES (:n, :q)", {"a", "b", "c"}, -1, "", 0, 3, 3, "a0,b1,c2"},
        {"INSERT INTO Item (Name, Qty) VALUES (:n, :q)",
         {"a", "b", "a", "c"},
         -1,
         "",
         SQLS_ERR_CONSTRAINT,
         2,
         3,
         "a0,b1"},
        {"INSERT INTO Item (Name, Qty) VALUES (:n, :q)", {"a", "b", "c"}, 1, "", SQLS_ERR_EXECUTION, 1, 1, "a0"},
        {"INSERT INTO Item (Name, Qty) VALUES (:n, :q)",
         {"a", "b"},
         -1,
         "rename",
         SQLS_ERR_FIELD_NOT_FOUND,
         1,
         1,
         "a0"},
        {"INSERT INTO Item (Name, Qty) VALUES (:n, :q)", {"a", "b"}, -1, "close", SQLS_ERR_NO_SESSION, 1, 1, "a0"},
        // Not an insert: the statement's own path for each row.
        {"UPDATE Item SET Qty = :q + 10 WHERE Name = :n", {"z", "y"}, -1, "", 0, 2, 0, "z10,y11"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fStatement + std::string(" ") + c.fBetweenRows);
        // Each case starts from an empty table, as the cases reuse the same unique names.
        ASSERT_EQ(Run("DELETE FROM Item"), 0u);
        // The UPDATE case needs records to change. They are inserted before the save count is
        // noted, so they do not count among the case's own new records.
        if (std::string(c.fStatement).rfind("UPDATE", 0) == 0) {
            ASSERT_EQ(Run("INSERT INTO Item (Name, Qty) VALUES ('z', 0), ('y', 0)"), 0u);
        }
        SQLSDescription d;
        ASSERT_EQ(fServer->ParseStatements(fSession, VString(c.fStatement), d), VE_OK);
        // Values are bound by position, so the order follows the text: the INSERT names :n first,
        // the UPDATE :q.
        const bool nameFirst = std::string(c.fStatement).find(":n") < std::string(c.fStatement).find(":q");
        std::vector<VString> names;
        std::vector<VLong> quantities;
        // Both vectors are filled before the run begins, as the first callback hands out addresses
        // of their elements, which further growth could move.
        for (size_t i = 0; i < c.fNames.size(); ++i) {
            names.emplace_back(c.fNames[i]);
            quantities.emplace_back(int32_t(i));
        }
        const int saves = triggers.fCalls[DB8Z_Trigger_SaveNew];
        int32_t done = 0;
        SQLSExecution x;
        // For each row the first callback supplies the values, the component executes, and the
        // second callback takes the result. An error from either callback or from the execution
        // ends the run there.
        const VError err = fServer->ExecuteStatementRows(
            fSession, 0, int32_t(names.size()),
            [&](int32_t inRow, std::vector<const VValueSingle*>& ioValues) -> VError {
                if (inRow == c.fFailingValues)
                    return MakeSQLSError(SQLS_ERR_EXECUTION);
                const VValueSingle* n = &names[size_t(inRow)];
                const VValueSingle* q = &quantities[size_t(inRow)];
                ioValues = nameFirst ? std::vector<const VValueSingle*>{n, q} : std::vector<const VValueSingle*>{q, n};
                return VE_OK;
            },
            [&](int32_t inRow, SQLSExecution& ioExecution) -> VError {
                // Only successful rows arrive here, in order and without gaps, so the row number
                // equals the count of rows taken so far.
                EXPECT_EQ(inRow, done);
                EXPECT_EQ(ioExecution.fRowCount, 0);
                ++done;
                if (inRow == 0 && std::string(c.fBetweenRows) == "rename") {
                    EXPECT_EQ(fTable->GetField(kQty)->SetName(VString("Quantity"), fContext.Get()), VE_OK);
                }
                if (inRow == 0 && std::string(c.fBetweenRows) == "close") {
                    // The session is closed from within its own run. The component must notice
                    // this before the next row and answer SQLS_ERR_NO_SESSION, with row 0 kept.
                    fServer->CloseSession(fSession);
                }
                return VE_OK;
            },
            false, false, nullptr, x);
        EXPECT_EQ(ErrorNumber(err), c.fNumber);
        // Where reading the values failed, the error is the callback's own, so no text is asked of
        // the component.
        if (c.fNumber != 0 && c.fFailingValues < 0) {
            EXPECT_FALSE(x.fErrorText.ToStdString().empty());
        }
        EXPECT_EQ(done, c.fDone);
        if (std::string(c.fBetweenRows) == "rename") {
            // The name is put back before the data is checked, since the tool's query and the next
            // cases use Qty.
            ASSERT_EQ(fTable->GetField(kQty)->SetName(VString("Qty"), fContext.Get()), VE_OK);
        }
        if (std::string(c.fBetweenRows) == "close") {
            ASSERT_EQ(fServer->OpenSession(fBase.Get(), fContext.Get(), true, 0, fSession), VE_OK);
        }
        EXPECT_EQ(Tool("SELECT group_concat(Name || Qty, ',') FROM Item;"), std::string(c.fData) + "\n");
        EXPECT_EQ(triggers.fCalls[DB8Z_Trigger_SaveNew] - saves, c.fSaves);
    }
    // Each added record gave its lock back: another process takes them all.
    auto other = Adopt(fBase->NewContext());
    ASSERT_EQ(Run("DELETE FROM Item"), 0u);
    SQLSDescription d;
    ASSERT_EQ(fServer->ParseStatements(fSession, VString("INSERT INTO Item (Name) VALUES (:n)"), d), VE_OK);
    const VString rowNames[] = {VString("p"), VString("q"), VString("r")};
    SQLSExecution x;
    ASSERT_EQ(fServer->ExecuteStatementRows(
                  fSession, 0, 3,
                  [&](int32_t inRow, std::vector<const VValueSingle*>& ioValues) {
                      ioValues = {&rowNames[inRow]};
                      return VE_OK;
                  },
                  [](int32_t, SQLSExecution&) { return VE_OK; }, false, false, nullptr, x),
              VE_OK);
    VError err = VE_OK;
    auto all = Adopt(fTable->AllRecords(fContext.Get(), err));
    ASSERT_TRUE(all);
    ASSERT_EQ(all->CountRecords(), 3);
    // The record numbers are read from the selection, whose positions start at 1, because the
    // cases above have used up an unfixed amount of them.
    for (int32_t i = 1; i <= 3; ++i) {
        auto r = Adopt(fTable->LoadRecord(all->GetRecordID(i), DB8Z_Lock, other.Get(), err));
        ASSERT_TRUE(r);
        EXPECT_FALSE(r->IsReadOnly()) << i;
    }
    EXPECT_EQ(DB8ZSetTriggerManager(fBase.Get(), nullptr), &triggers);
}

// The rows of an INSERT run once per row inside a transaction give what
// saving their records one statement at a time gives: the same rows read
// back (auto-numbers from the same place, none skipped, nulls where no value
// is given, values of another kind made as the record makes them), the same
// failure and its text at the same row with the rows before it kept, the
// same save triggers, the records locked to the end of the transaction, and
// the next number after it.
TEST_F(SQLServerTest, RowsOfAnInsertInATransactionGiveWhatTheirRecordsSavedOneByOneGive)
{
    CountingTriggers triggers;
    struct Case {
        const char* fStatement;
        std::vector<const char*> fNames;   // one a row; the other values are the rows' numbers and a half
        bool fTriggers;
    };
    // Each case aims at one difference between the two paths: halves going into a long field, a
    // repeated name in the fourth row, a null name with the quantities going to a real field, save
    // triggers, and numbers given for the auto-numbered field.
    const Case cases[] = {
        {"INSERT INTO Item (Name, Qty) VALUES (:n, :q)", {"a", "b", "c", "d", "e"}, false},
        {"INSERT INTO Item (Name, Qty) VALUES (:n, :q)", {"a", "b", "c", "a", "e"}, false},
        {"INSERT INTO Item (Name, Price) VALUES (:n, :q)", {"a", "", "c"}, false},
        {"INSERT INTO Item (Name, Qty) VALUES (:n, :q)", {"a", "b", "c"}, true},
        {"INSERT INTO Item (Num, Name) VALUES (:q, :n)", {"a", "b", "c"}, false},
    };
    // All that is compared between the two ways of running. Numbers are kept relative to the
    // case's first record, because the automatic numbering goes on from run to run.
    struct Outcome {
        uint32_t fNumber = 0;
        std::string fErrorText, fRows;
        int fLocked = 0, fSaves = 0;
        double fNext = 0;
    };
    // inRows: through ExecuteStatementRows, else one ExecuteStatement a row.
    auto runCase = [&](const Case& inCase, bool inRows) {
        Outcome o;
        EXPECT_EQ(Run("DELETE FROM Item"), 0u);
        // The first number of the case, taken outside the transaction.
        EXPECT_EQ(Run("INSERT INTO Item (Name) VALUES ('first')"), 0u);
        EXPECT_EQ(Run("SELECT Num FROM Item"), 0u);
        const double first = Text(0, 0).GetReal();
        if (inCase.fTriggers) {
            EXPECT_EQ(DB8ZSetTriggerManager(fBase.Get(), &triggers), nullptr);
        }
        const int saves = triggers.fCalls[DB8Z_Trigger_SaveNew];
        std::vector<VString> names;
        std::vector<VReal> halves;
        for (size_t i = 0; i < inCase.fNames.size(); ++i) {
            names.emplace_back(inCase.fNames[i]);
            // An empty name in the case table stands for SQL NULL, not for an empty text.
            if (names.back().IsEmpty())
                names.back().SetNull(true);
            // Numbers given to the auto-numbered field lie past the first.
            const bool numbers = std::string(inCase.fStatement).find("(Num") != std::string::npos;
            // Ordinary rows get 0.5, 1.5 and so on. For the field Num, with a first number of 7,
            // the rows get 17, 18 and 19, which do not clash with the record already there.
            halves.emplace_back(double(i) + (numbers ? first + 10 : 0.5));
        }
        const bool nameFirst = std::string(inCase.fStatement).find(":n") < std::string(inCase.fStatement).find(":q");
        auto rowValues = [&](size_t inRow) {
            const VValueSingle* n = &names[inRow];
            const VValueSingle* q = &halves[inRow];
            return nameFirst ? std::vector<const VValueSingle*>{n, q} : std::vector<const VValueSingle*>{q, n};
        };
        EXPECT_EQ(fContext->StartTransaction(), VE_OK);
        SQLSDescription d;
        EXPECT_EQ(fServer->ParseStatements(fSession, VString(inCase.fStatement), d), VE_OK);
        SQLSExecution x;
        VError err = VE_OK;
        if (inRows) {
            err = fServer->ExecuteStatementRows(
                fSession, 0, int32_t(names.size()),
                [&](int32_t inRow, std::vector<const VValueSingle*>& ioValues) -> VError {
                    ioValues = rowValues(size_t(inRow));
                    return VE_OK;
                },
                [](int32_t, SQLSExecution&) { return VE_OK; }, false, false, nullptr, x);
        } else {
            // Stops at the first failure, as the run by rows does, and x then holds the failed
            // row's execution and its error text.
            for (size_t r = 0; r < names.size() && err == VE_OK; ++r)
                err = fServer->ExecuteStatement(fSession, 0, rowValues(r), VString(), -1, -1, false, false, nullptr, x);
        }
        o.fNumber = ErrorNumber(err);
        o.fErrorText = x.fErrorText.ToStdString();
        o.fSaves = triggers.fCalls[DB8Z_Trigger_SaveNew] - saves;
        if (inCase.fTriggers) {
            EXPECT_EQ(DB8ZSetTriggerManager(fBase.Get(), nullptr), &triggers);
        }
        // The transaction's records stay locked by its process.
        VError loadErr = VE_OK;
        // Read before the commit, as the locks last only as long as the transaction. The record
        // 'first' is listed too but was saved outside, so its lock is not counted.
        auto all = Adopt(fTable->AllRecords(fContext.Get(), loadErr));
        for (int32_t i = 1; all && i <= all->CountRecords(); ++i)
            o.fLocked += fBase->_GetLockOwner(fTable->GetNum(), all->GetRecordID(i)) == fContext.Get() ? 1 : 0;
        EXPECT_EQ(Run("SELECT Num, Name, Qty, Price FROM Item ORDER BY Num"), 0u);
        for (int32_t r = 0; r < fLast.fRowCount; ++r) {
            // The number appears as its distance from the first record's, with six decimals, and
            // NULL as nothing, so the record 'first' reads "0.000000 first  |".
            o.fRows += std::to_string(Text(r, 0).GetReal() - first) + " " + Text(r, 1).ToStdString() + " " +
                       Text(r, 2).ToStdString() + " " + Text(r, 3).ToStdString() + "|";
        }
        EXPECT_EQ(fContext->CommitTransaction(), VE_OK);
        EXPECT_EQ(Run("INSERT INTO Item (Name) VALUES ('next')"), 0u);
        EXPECT_EQ(Run("SELECT Num FROM Item WHERE Name = 'next'"), 0u);
        // Shows where the numbering stands after the commit: with five rows added as 1 to 5, the
        // next record must be 6 past the first.
        o.fNext = Text(0, 0).GetReal() - first;
        return o;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fStatement + std::string(" ") + std::to_string(c.fNames.size()) + " rows" +
                     (c.fTriggers ? ", triggers" : ""));
        // The row by row run gives the reference, and the run by rows is held against it, so a
        // change in the engine's behaviour that touches both alike passes here; the fixed values
        // further down catch that.
        const Outcome one = runCase(c, false);
        const Outcome rows = runCase(c, true);
        EXPECT_EQ(rows.fNumber, one.fNumber);
        EXPECT_EQ(rows.fErrorText, one.fErrorText);
        EXPECT_EQ(rows.fRows, one.fRows);
        EXPECT_EQ(rows.fLocked, one.fLocked);
        EXPECT_EQ(rows.fSaves, one.fSaves);
        EXPECT_EQ(rows.fNext, one.fNext);
    }
    // What the record path gives, as the cases above read it: the numbers
    // in order after the first one's, the failure of the repeated name at
    // its row.
    const Outcome plain = runCase(cases[0], true);
    EXPECT_EQ(plain.fNumber, 0u);
    EXPECT_EQ(plain.fLocked, 5);
    EXPECT_EQ(plain.fNext, 6);
    // The 28 characters end just before the quantity of "a", so this check does not fix how 0.5 is
    // turned into a long.
    EXPECT_EQ(plain.fRows.substr(0, 28), "0.000000 first  |1.000000 a ") << plain.fRows;
    const Outcome repeated = runCase(cases[1], true);
    EXPECT_EQ(repeated.fNumber, uint32_t(SQLS_ERR_CONSTRAINT));
    EXPECT_NE(repeated.fErrorText.find("Name"), std::string::npos) << repeated.fErrorText;
    // "a", "b" and "c" were saved and stay locked although the fourth row failed; with 'first'
    // that makes the four rows counted on the next line.
    EXPECT_EQ(repeated.fLocked, 3);
    EXPECT_EQ(std::count(repeated.fRows.begin(), repeated.fRows.end(), '|'), 4);
    EXPECT_EQ(runCase(cases[3], true).fSaves, 3);
}

// An indicator whose user asks to stop as soon as a session begins.
class StoppedProgress : public VProgressIndicator {
public:
    // Left false, the indicator lets the statement run through; set to true, it asks for the stop
    // at the next session.
    bool fStop = false;

protected:
    void DoBeginSession(int) override
    {
        // The request is made before the first record is handled. The call returns a value that is
        // of no interest here.
        if (fStop)
            (void)ExchangeStopRequest(1);
    }
};

// A statement over several records runs a session of the given indicator;
// a stop asked through it ends the statement with nothing of it kept.
TEST_F(SQLServerTest, ProgressOfAStatementOverRecordsAndItsStop)
{
    ASSERT_EQ(Run("INSERT INTO Item (Name, Qty) VALUES ('a', 1), ('b', 2), ('c', 3)"), 0u);
    VRefPtr<StoppedProgress> progress(new StoppedProgress, false);
    auto update = [&](VString& outText) {
        SQLSDescription d;
        EXPECT_EQ(fServer->ParseStatements(fSession, VString("UPDATE Item SET Qty = Qty * 10"), d), VE_OK);
        SQLSExecution x;
        const VError err =
            fServer->ExecuteStatement(fSession, 0, {}, VString(), -1, -1, false, false, progress.Get(), x);
        outText = x.fErrorText;
        return ErrorNumber(err);
    };
    // The stamp changes when a session has been run, which shows it even though no session is open
    // any more at the check.
    const int32_t before = progress->GetSessionStamp();
    VString text;
    ASSERT_EQ(update(text), 0u);
    EXPECT_NE(progress->GetSessionStamp(), before) << "a session was opened and closed";
    EXPECT_EQ(progress->GetLevelCount(), 0);
    EXPECT_EQ(Tool("SELECT group_concat(Qty, ',') FROM Item;"), "10,20,30\n");
    progress->fStop = true;
    EXPECT_EQ(update(text), uint32_t(SQLS_ERR_EXECUTION));
    EXPECT_EQ(text.ToStdString(), "The statement was stopped.");
    EXPECT_EQ(progress->GetLevelCount(), 0);
    // The quantities are still those of the first update and not 100, 200 and 300, so a stopped
    // statement is undone as a whole.
    EXPECT_EQ(Tool("SELECT group_concat(Qty, ',') FROM Item;"), "10,20,30\n");
}

TEST_F(SQLServerTest, QueryBySQLLeavesTheSelectionOfTheTable)
{
    ASSERT_EQ(Run("INSERT INTO Item (Name, Qty) VALUES ('a', 1), ('b', 5), ('c', 9)"), 0u);
    SQLSDescription d;
    ASSERT_EQ(fServer->ParseStatements(fSession, VString("SELECT * FROM [Item] WHERE Qty > :q"), d), VE_OK);
    const VLong q(3);
    SQLSExecution x;
    // The second flag is true here and false in the other tests' calls; after this run the session
    // can be asked for its selection.
    ASSERT_EQ(fServer->ExecuteStatement(fSession, 0, {&q}, VString(), -1, -1, false, true, nullptr, x), VE_OK);
    VRefPtr<CDB8ZSelection> sel(fServer->RetainSessionSelection(fSession), false);
    ASSERT_TRUE(sel);
    EXPECT_EQ(sel->GetTableNum(), fTable->GetNum());
    // The selection holds record numbers, not rows of values: 5 and 9 are above 3, and they belong
    // to records 2 and 3.
    EXPECT_EQ(sel->GetIDs(), (std::vector<int32_t>{2, 3}));
}

TEST_F(SQLServerTest, ExecuteImmediateReplacesItsStatement)
{
    SQLSDescription d;
    ASSERT_EQ(fServer->ParseStatements(fSession, VString("SELECT 1; EXECUTE IMMEDIATE :t; SELECT 3"), d), VE_OK);
    ASSERT_EQ(d.fCount, 3);
    int32_t count = 0;
    SQLSDescription e;
    // Two statements take the place of one, so the list becomes SELECT 1, SELECT 2, SELECT :x INTO
    // :y, SELECT 3, and what stood at index 2 moves to 3.
    ASSERT_EQ(fServer->ReplaceStatement(fSession, 1, VString("SELECT 2; SELECT :x INTO :y"), count, e, nullptr), VE_OK);
    EXPECT_EQ(count, 2);
    SQLSDescription s3;
    ASSERT_EQ(fServer->DescribeStatement(fSession, 2, s3), VE_OK);
    EXPECT_EQ(s3.fParameterNames, (std::vector<VString>{VString("x")}));
    EXPECT_EQ(s3.fIntoNames, (std::vector<VString>{VString("y")}));
    ASSERT_EQ(fServer->DescribeStatement(fSession, 3, s3), VE_OK);
    EXPECT_TRUE(s3.fParameterNames.empty());
    // Four statements now, numbered 0 to 3, so 4 is the first index out of range.
    EXPECT_EQ(ErrorNumber(fServer->DescribeStatement(fSession, 4, s3)), uint32_t(SQLS_ERR_STATEMENT_INDEX));
    // Nothing to run is told apart from a fault.
    EXPECT_EQ(ErrorNumber(fServer->ReplaceStatement(fSession, 0, VString(" "), count, e, nullptr)),
              uint32_t(SQLS_ERR_NOTHING_TO_RUN));
    EXPECT_EQ(count, 0);
    // A whole text without a statement has a number of its own, different from that of an empty
    // replacement.
    EXPECT_EQ(ErrorNumber(fServer->ParseStatements(fSession, VString(";; -- none"), d)),
              uint32_t(SQLS_ERR_NOTHING_TO_RUN_EMPTY));
}

TEST_F(SQLServerTest, FieldReferencesNameTheirTable)
{
    SQLSDescription d;
    ASSERT_EQ(fServer->ParseStatements(fSession, VString("INSERT INTO Item (Name) VALUES (:[Item]Name)"), d), VE_OK);
    EXPECT_EQ(d.fParameterTable, fTable->GetNum());
    ASSERT_EQ(fServer->ParseStatements(fSession, VString("SELECT Name FROM Item INTO :[Item]Name"), d), VE_OK);
    // With no field reference among the parameters the table is -1; the one after INTO is reported
    // separately.
    EXPECT_EQ(d.fParameterTable, -1);
    EXPECT_EQ(d.fIntoTable, fTable->GetNum());
    ASSERT_EQ(fServer->ParseStatements(fSession, VString("SELECT Name FROM Item INTO :v"), d), VE_OK);
    EXPECT_EQ(d.fIntoTable, -1);
}

TEST_F(SQLServerTest, UseDatabaseSwitchesTheSessionAndBack)
{
    VError err = VE_OK;
    auto other = Adopt(CDB8ZManager::Get()->CreateBase(Path("o.8zs"), nullptr, err));
    ASSERT_TRUE(other);
    std::vector<DB8ZFieldDef> fields(1);
    fields[0].fName = "V";
    fields[0].fType = DB8Z_Long;
    // Only the table in the base is wanted, so the reference returned is dropped at once.
    ASSERT_TRUE(Adopt(other->CreateTable(VString("Other"), fields, err)));
    ASSERT_EQ(other->CreateDataFile(Path("o.8zd")), VE_OK);
    fServer->RegisterDatabase(VString("o"), other.Get());
    ASSERT_EQ(Run("USE DATABASE o"), 0u);
    ASSERT_EQ(fLast.fNewBase, other.Get());
    ASSERT_NE(fLast.fNewContext, nullptr);
    // USE DATABASE hands over the new base and context each with a reference for the caller, who
    // must release both.
    fLast.fNewBase->Release(nullptr);
    fLast.fNewContext->Release(nullptr);
    ASSERT_EQ(Run("INSERT INTO Other VALUES (4)"), 0u);
    EXPECT_EQ(SQLiteTool(fDir + "/o.8zd", "SELECT V FROM Other;"), "4\n");
    ASSERT_EQ(Run("USE DATABASE DEFAULT"), 0u);
    // DEFAULT leads back to the base the session was opened with, and again gives two references
    // to release.
    ASSERT_EQ(fLast.fNewBase, fBase.Get());
    fLast.fNewBase->Release(nullptr);
    fLast.fNewContext->Release(nullptr);
    ASSERT_EQ(Run("INSERT INTO Item (Name) VALUES ('back')"), 0u);
    EXPECT_EQ(Count(), 1);
    // The name is taken from the server before the base closes, so that no later USE DATABASE can
    // reach a closed base.
    fServer->UnregisterDatabase(other.Get());
    other->Close();
}

}  // namespace
