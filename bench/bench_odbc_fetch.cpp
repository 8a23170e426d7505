// bench-libs: sql coreruntime interpreter language values database opening methods platform_engine platform_mac platform_core platform_ipc toolbox GTest::gtest
// The SQL connection commands against a plain ODBC client on the same data
// source (the SQLite ODBC driver under iODBC) in the same run:
// - fetching 100,000 rows of 5 columns (OVAK_BENCH_ROWS to change): a
//   method loading them into five arrays (Ours_FetchIntoArrays) against a
//   loop of SQLFetch and SQLGetData into the program's own vectors
//   (Plain_FetchGetData);
// - inserting a 10 MB BLOB parameter sent in pieces with SQLPutData
//   (Ours_BlobParameter against Plain_BlobParameter);
// - inserting the same number of rows of three columns from arrays: a
//   method's INSERT bound to three arrays (Ours_ArrayInsert) against a
//   program binding parameter arrays of 1,000 rows, column-wise, inside one
//   transaction (Plain_ArrayInsert).
// Compare each Ours_* with its Plain_* twin.
#include <benchmark/benchmark.h>
#include <sql.h>
#include <sqlext.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../tests/interpreter/support/InterpreterHarness.h"
#include "sql/VODBCCommands.h"

namespace {

// Sets up an SQLite data source named "bench" in a temporary folder and runs three pairs of
// benchmarks on it. The Plain_ ones call ODBC through Source::Plain; the Ours_ ones run method
// texts in an interpreter harness that logs in to the same source. Shared has to be called before
// a connection is opened, because it writes the ini files and sets the variables that lead to
// them. The insert benchmarks count or measure what was stored over a plain connection and empty
// the table outside the timing, so each pass starts alike.
const char* const kDriver = "/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so";
// 10,485,760 bytes, which Plain_BlobParameter sends as 1,310 pieces of 8,000 bytes and a last one
// of 5,760.
constexpr size_t kBlobSize = 10 * 1024 * 1024;

// Read from the environment at each call, while the table is filled once, so the variable must
// keep its value during the run. It has to be a whole number of at least 1: atoi gives 0 for other
// text, and the filling query makes its first row before it tests the limit.
int RowCount()
{
    const char* n = std::getenv("OVAK_BENCH_ROWS");
    return n != nullptr ? std::atoi(n) : 100000;
}

// A data source of its own in a temporary folder, filled once.
struct Source {
    // Empty until the folder has been made; the destructor relies on this to know whether there is
    // something to remove.
    std::string fDir;
    // Turns true only when all tables are made and filled. Each benchmark tests it first and skips
    // itself otherwise.
    bool fReady = false;
    Source()
    {
        if (!std::filesystem::exists(kDriver))
            return;
        // A writable array, because mkdtemp puts the real name over the X characters in place.
        char pattern[] = "/tmp/odbc-bench-XXXXXX";
        if (::mkdtemp(pattern) == nullptr)
            return;
        fDir = pattern;
        // The names form a chain: "bench" in odbc.ini names the driver SQLite3, and odbcinst.ini
        // gives that driver's library file. Both temporary streams are closed by the end of their
        // statements, before the driver manager reads the files.
        std::ofstream(fDir + "/odbcinst.ini") << "[SQLite3]\nDriver=" << kDriver << "\n";
        std::ofstream(fDir + "/odbc.ini") << "[ODBC Data Sources]\nbench=SQLite3\n\n[bench]\nDriver=SQLite3\n"
                                          << "Database=" << fDir << "/bench.db\n";
        ::setenv("ODBCINI", (fDir + "/odbc.ini").c_str(), 1);
        ::setenv("ODBCINSTINI", (fDir + "/odbcinst.ini").c_str(), 1);
        ::setenv("ODBCSYSINI", fDir.c_str(), 1);
        // Plain connects in its constructor, so this line must stay below the ini files and the
        // environment variables.
        Plain p;
        // Row 7 becomes 7, 21, "name 7", 1.0, 7000. The last column is fetched as a 32-bit number,
        // so the row count must stay below about 2.1 million.
        const std::string fill =
            "INSERT INTO r WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < " +
            std::to_string(RowCount()) + ") SELECT x, x * 3, 'name ' || x, x / 7.0, x * 1000 FROM c";
        // Stops at the first statement that fails. Table r serves the fetches, b the BLOB inserts
        // and w the array inserts.
        fReady = p.Exec("CREATE TABLE r (a INTEGER, b INTEGER, c TEXT, d DOUBLE, e INTEGER)") &&
                 p.Exec("CREATE TABLE b (data BLOB)") && p.Exec("CREATE TABLE w (a INTEGER, c TEXT, d DOUBLE)") &&
                 p.Exec(fill.c_str());
    }
    ~Source()
    {
        if (!fDir.empty())
            std::filesystem::remove_all(fDir);
    }

    // The plain client: one connection and statement.
    struct Plain {
        // Handles are raw and owned by this object; the destructor gives them back.
        SQLHENV fEnv = nullptr;
        SQLHDBC fDbc = nullptr;
        SQLHSTMT fStmt = nullptr;
        Plain()
        {
            SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &fEnv);
            // ODBC wants the version set on the environment before a connection handle is
            // allocated from it.
            SQLSetEnvAttr(fEnv, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
            SQLAllocHandle(SQL_HANDLE_DBC, fEnv, &fDbc);
            SQLConnect(fDbc, (SQLCHAR*)"bench", SQL_NTS, (SQLCHAR*)"", SQL_NTS, (SQLCHAR*)"", SQL_NTS);
            SQLAllocHandle(SQL_HANDLE_STMT, fDbc, &fStmt);
        }
        ~Plain()
        {
            // Released in the reverse order of making: the statement before the connection is
            // closed, and the connection before its environment.
            SQLFreeHandle(SQL_HANDLE_STMT, fStmt);
            SQLDisconnect(fDbc);
            SQLFreeHandle(SQL_HANDLE_DBC, fDbc);
            SQLFreeHandle(SQL_HANDLE_ENV, fEnv);
        }
        // The size of the stored BLOB (-1 when none).
        int64_t BlobSize()
        {
            // Keeps its -1 when there is no row, or when the length is NULL, since SQLGetData then
            // writes only the indicator. 32 bits are enough for the 10 MB stored here.
            SQLINTEGER size = -1;
            SQLLEN n = 0;
            SQLExecDirect(fStmt, (SQLCHAR*)"SELECT length(data) FROM b", SQL_NTS);
            if (SQL_SUCCEEDED(SQLFetch(fStmt)))
                SQLGetData(fStmt, 1, SQL_C_SLONG, &size, 0, &n);
            // Closes the cursor; the same statement handle could not run its next query with it
            // open.
            SQLFreeStmt(fStmt, SQL_CLOSE);
            return size;
        }
        bool Exec(const char* inSQL)
        {
            const SQLRETURN rc = SQLExecDirect(fStmt, (SQLCHAR*)inSQL, SQL_NTS);
            SQLFreeStmt(fStmt, SQL_CLOSE);
            // SQL_NO_DATA counts as success because ODBC 3 answers it when a DELETE finds no row
            // to remove.
            return SQL_SUCCEEDED(rc) || rc == SQL_NO_DATA;
        }
        // The number a one-value query answers (-1 when none).
        int64_t Count(const char* inSQL)
        {
            SQLBIGINT n = -1;
            SQLLEN length = 0;
            SQLExecDirect(fStmt, (SQLCHAR*)inSQL, SQL_NTS);
            if (SQL_SUCCEEDED(SQLFetch(fStmt)))
                SQLGetData(fStmt, 1, SQL_C_SBIGINT, &n, 0, &length);
            SQLFreeStmt(fStmt, SQL_CLOSE);
            return n;
        }
    };
};

Source& Shared()
{
    // Made by the first call and destroyed at exit, when its folder is removed.
    static Source sSource;
    return sSource;
}

// Installs the SQL commands during static initialization, ahead of the harnesses that use them.
// The Ours_ benchmarks test the value before they start.
const bool sInstalled = [] {
    sql_InstallODBCCommands();
    return true;
}();

void Plain_FetchGetData(benchmark::State& state)
{
    if (!Shared().fReady) {
        state.SkipWithError("the SQLite ODBC driver is not installed");
        return;
    }
    Source::Plain p;
    for (auto _ : state) {
        // The vectors are made inside the loop, so their growth is timed, as is that of the arrays
        // the method declares on each pass.
        std::vector<int32_t> a, b, e;
        std::vector<std::string> c;
        std::vector<double> d;
        SQLExecDirect(p.fStmt, (SQLCHAR*)"SELECT a, b, c, d, e FROM r", SQL_NTS);
        // Ends on an error as well as at the last row; the row count checked after the loop tells
        // the two apart.
        while (SQL_SUCCEEDED(SQLFetch(p.fStmt))) {
            SQLINTEGER i = 0;
            SQLDOUBLE x = 0;
            // The longest text of the default run, "name 100000", has 11 characters.
            char text[256];
            SQLLEN n = 0;
            // Columns are read from left to right, the order that ODBC drivers are sure to support
            // for SQLGetData.
            SQLGetData(p.fStmt, 1, SQL_C_SLONG, &i, 0, &n);
            a.push_back(i);
            SQLGetData(p.fStmt, 2, SQL_C_SLONG, &i, 0, &n);
            b.push_back(i);
            SQLGetData(p.fStmt, 3, SQL_C_CHAR, text, sizeof text, &n);
            // n is the length without the terminator; a NULL gives a negative n and so an empty
            // string.
            c.emplace_back(text, n > 0 ? size_t(n) : 0);
            SQLGetData(p.fStmt, 4, SQL_C_DOUBLE, &x, 0, &n);
            d.push_back(x);
            SQLGetData(p.fStmt, 5, SQL_C_SLONG, &i, 0, &n);
            e.push_back(i);
        }
        // The cursor must be closed before the next pass executes on this statement again.
        SQLFreeStmt(p.fStmt, SQL_CLOSE);
        if (int(a.size()) != RowCount())
            state.SkipWithError("rows missing");
        benchmark::DoNotOptimize(c.data());
    }
    state.counters["rows"] = RowCount();
}
BENCHMARK(Plain_FetchGetData)->Unit(benchmark::kMillisecond);

void Ours_FetchIntoArrays(benchmark::State& state)
{
    if (!Shared().fReady || !sInstalled) {
        state.SkipWithError("the SQLite ODBC driver is not installed");
        return;
    }
    interp_test::Harness h;
    // Logging in stays outside the timed loop, just as the plain client connects before its own.
    if (h.Run("External sql login(\"bench\";\"\";\"\")\n") != 0) {
        state.SkipWithError("login failed");
        return;
    }
    for (auto _ : state) {
        // Each pass declares the arrays anew with size 0, so the length of aE counts the rows of
        // this pass alone. The load row call with -1 has to bring in the whole result for vCount
        // to match.
        h.Run("Declare longint array(aA;0)\nDeclare longint array(aB;0)\nDeclare text array(aC;0)\n"
              "Declare real array(aD;0)\nDeclare longint array(aE;0)\n"
              "External sql execute(\"SELECT a, b, c, d, e FROM r\";aA;aB;aC;aD;aE)\n"
              "External sql load row(-1)\nvCount:=Array length(aE)\n");
        if (int(h.Real("vCount")) != RowCount())
            state.SkipWithError("rows missing");
    }
    h.Run("External sql logout\n");
    state.counters["rows"] = RowCount();
}
BENCHMARK(Ours_FetchIntoArrays)->Unit(benchmark::kMillisecond);

void Plain_BlobParameter(benchmark::State& state)
{
    if (!Shared().fReady) {
        state.SkipWithError("the SQLite ODBC driver is not installed");
        return;
    }
    Source::Plain p;
    const std::string blob(kBlobSize, 'b');
    for (auto _ : state) {
        SQLPrepare(p.fStmt, (SQLCHAR*)"INSERT INTO b VALUES (?)", SQL_NTS);
        // Tells the driver that the value comes later and how long it will be. The variable is
        // bound by address, so it must live until the execution ends.
        SQLLEN indicator = SQL_LEN_DATA_AT_EXEC(SQLLEN(blob.size()));
        // The pointer value 1 is never read as memory: it is a token that SQLParamData hands back
        // to say which parameter it wants.
        SQLBindParameter(p.fStmt, 1, SQL_PARAM_INPUT, SQL_C_BINARY, SQL_LONGVARBINARY, blob.size(), 0,
                         reinterpret_cast<SQLPOINTER>(1), 0, &indicator);
        SQLRETURN rc = SQLExecute(p.fStmt);
        SQLPOINTER token = nullptr;
        // SQLExecute answers SQL_NEED_DATA, and the first SQLParamData asks for the parameter.
        // Once the pieces are sent, the second SQLParamData finishes the insert and its result
        // ends the loop, so rc then holds the outcome of the whole statement.
        while (rc == SQL_NEED_DATA && (rc = SQLParamData(p.fStmt, &token)) == SQL_NEED_DATA) {
            for (size_t at = 0; at < blob.size(); at += 8000)
                SQLPutData(p.fStmt, const_cast<char*>(blob.data()) + at,
                           SQLLEN(std::min<size_t>(8000, blob.size() - at)));
        }
        // Unbinds the indicator, which goes out of scope at the end of this pass.
        SQLFreeStmt(p.fStmt, SQL_RESET_PARAMS);
        SQLFreeStmt(p.fStmt, SQL_CLOSE);
        if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA)
            state.SkipWithError("insert failed");
        // The check and the DELETE are not timed. The table must be emptied, since BlobSize looks
        // at the first row only.
        state.PauseTiming();
        const int64_t stored = p.BlobSize();
        p.Exec("DELETE FROM b");
        state.ResumeTiming();
        if (stored != int64_t(kBlobSize)) {
            state.SkipWithError(("the BLOB was not stored whole: " + std::to_string(stored)).c_str());
            break;
        }
    }
}
BENCHMARK(Plain_BlobParameter)->Unit(benchmark::kMillisecond);

void Ours_BlobParameter(benchmark::State& state)
{
    if (!Shared().fReady || !sInstalled) {
        state.SkipWithError("the SQLite ODBC driver is not installed");
        return;
    }
    interp_test::Harness h;
    const std::string file = Shared().fDir + "/blob.bin";
    std::ofstream(file, std::ios::binary) << std::string(kBlobSize, 'b');
    // vBlob is loaded once and stays in the harness, so the timed method only has to send it.
    if (h.Run("External sql login(\"bench\";\"\";\"\")\nFile to blob(\"" + file + "\";vBlob)\n") != 0) {
        state.SkipWithError("set-up failed");
        return;
    }
    // A second connection to the same database, used to check and delete rows independently of the
    // commands being measured.
    Source::Plain p;
    for (auto _ : state) {
        // OK is copied to vOK straight after the insert, before the next command can change it.
        h.Run("External sql execute(\"INSERT INTO b VALUES (:vBlob)\")\nvOK:=OK\nExternal sql load row(-1)\n");
        if (h.Real("vOK") != 1)
            state.SkipWithError("insert failed");
        state.PauseTiming();
        const int64_t stored = p.BlobSize();
        p.Exec("DELETE FROM b");
        state.ResumeTiming();
        if (stored != int64_t(kBlobSize)) {
            state.SkipWithError(("the BLOB was not stored whole: " + std::to_string(stored)).c_str());
            break;
        }
    }
    h.Run("External sql logout\n");
}
BENCHMARK(Ours_BlobParameter)->Unit(benchmark::kMillisecond);

// The text of row i of the array inserts.
std::string RowText(int i) { return "row " + std::to_string(i); }

void Plain_ArrayInsert(benchmark::State& state)
{
    if (!Shared().fReady) {
        state.SkipWithError("the SQLite ODBC driver is not installed");
        return;
    }
    constexpr int kBatch = 1000;
    // Bytes kept for each text. "row 100000" takes 10, and even the largest int would take 14.
    constexpr int kText = 32;
    Source::Plain p;
    const int rows = RowCount();
    for (auto _ : state) {
        // With autocommit off, all batches below fall into one transaction, ended by SQLEndTran.
        SQLSetConnectAttr(p.fDbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0);
        SQLPrepare(p.fStmt, (SQLCHAR*)"INSERT INTO w VALUES (?, ?, ?)", SQL_NTS);
        std::vector<SQLINTEGER> a(kBatch);
        // One flat block with a fixed step: the text of row r starts at byte r * 32, so that of
        // row 3 at byte 96.
        std::vector<char> c(size_t(kBatch) * kText);
        std::vector<SQLDOUBLE> d(kBatch);
        // The lengths are passed on their own, so the texts need no terminator and leftovers of a
        // longer earlier text are ignored.
        std::vector<SQLLEN> cLength(kBatch);
        std::vector<SQLUSMALLINT> status(kBatch);
        SQLULEN processed = 0;
        SQLSetStmtAttr(p.fStmt, SQL_ATTR_PARAM_BIND_TYPE, SQL_PARAM_BIND_BY_COLUMN, 0);
        SQLSetStmtAttr(p.fStmt, SQL_ATTR_PARAM_STATUS_PTR, status.data(), 0);
        SQLSetStmtAttr(p.fStmt, SQL_ATTR_PARAMS_PROCESSED_PTR, &processed, 0);
        SQLBindParameter(p.fStmt, 1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, a.data(), 0, nullptr);
        SQLBindParameter(p.fStmt, 2, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, kText, 0, c.data(), kText,
                         cLength.data());
        SQLBindParameter(p.fStmt, 3, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 0, 0, d.data(), 0, nullptr);
        bool ok = true;
        // Values count from 1. With 2,500 rows, first is 1, 1001 and 2001, and the batches hold
        // 1,000, 1,000 and 500 rows.
        for (int first = 1; ok && first <= rows; first += kBatch) {
            const int count = std::min(kBatch, rows - first + 1);
            for (int r = 0; r < count; ++r) {
                const int i = first + r;
                a[size_t(r)] = i;
                const std::string text = RowText(i);
                std::memcpy(&c[size_t(r) * kText], text.data(), text.size());
                cLength[size_t(r)] = SQLLEN(text.size());
                d[size_t(r)] = i / 4.0;
            }
            // The buffers are bound once and refilled in place; just the number of rows to take
            // from them is set for each batch, which matters for a short last one.
            SQLSetStmtAttr(p.fStmt, SQL_ATTR_PARAMSET_SIZE, reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(count)),
                           0);
            // The processed count is checked too, because a successful return alone does not say
            // that the whole batch was gone through.
            ok = SQL_SUCCEEDED(SQLExecute(p.fStmt)) && processed == static_cast<SQLULEN>(count);
        }
        // The transaction is ended in either case. The final "&& ok" keeps a failed batch a
        // failure even when its rollback succeeds.
        ok = SQL_SUCCEEDED(SQLEndTran(SQL_HANDLE_DBC, p.fDbc, ok ? SQL_COMMIT : SQL_ROLLBACK)) && ok;
        SQLFreeStmt(p.fStmt, SQL_RESET_PARAMS);
        SQLFreeStmt(p.fStmt, SQL_CLOSE);
        // Back to one parameter set, as the count and the DELETE below use the same statement
        // handle.
        SQLSetStmtAttr(p.fStmt, SQL_ATTR_PARAMSET_SIZE, reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(1)), 0);
        // With autocommit on again, the DELETE below takes effect by itself.
        SQLSetConnectAttr(p.fDbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
        state.PauseTiming();
        const int64_t stored = p.Count("SELECT count(*) FROM w");
        p.Exec("DELETE FROM w");
        state.ResumeTiming();
        if (!ok || stored != rows) {
            state.SkipWithError(("rows stored: " + std::to_string(stored)).c_str());
            break;
        }
    }
    state.counters["rows"] = rows;
}
BENCHMARK(Plain_ArrayInsert)->Unit(benchmark::kMillisecond);

void Ours_ArrayInsert(benchmark::State& state)
{
    if (!Shared().fReady || !sInstalled) {
        state.SkipWithError("the SQLite ODBC driver is not installed");
        return;
    }
    interp_test::Harness h;
    const int rows = RowCount();
    // The arrays are filled once, outside the timing: the row is the insert.
    if (h.Run("External sql login(\"bench\";\"\";\"\")\n"
              "Declare longint array(aA;" +
              std::to_string(rows) + ")\nDeclare text array(aC;" + std::to_string(rows) + ")\nDeclare real array(aD;" +
              std::to_string(rows) +
              ")\n"
              "For($i;1;Array length(aA))\naA{$i}:=$i\naC{$i}:=\"row \"+Value to text($i)\naD{$i}:=$i/4\nEnd for\n") !=
        0) {
        state.SkipWithError("set-up failed");
        return;
    }
    Source::Plain p;
    for (auto _ : state) {
        // The statement is written once and names whole arrays; it must store one row for each
        // element, which the count below checks.
        h.Run("External sql execute(\"INSERT INTO w VALUES (:aA, :aC, :aD)\")\nvOK:=OK\nExternal sql load row(-1)\n");
        state.PauseTiming();
        const int64_t stored = p.Count("SELECT count(*) FROM w");
        p.Exec("DELETE FROM w");
        state.ResumeTiming();
        // Both tests are needed: vOK reports what the command said, and the count what reached the
        // table.
        if (h.Real("vOK") != 1 || stored != rows) {
            state.SkipWithError(("rows stored: " + std::to_string(stored)).c_str());
            break;
        }
    }
    h.Run("External sql logout\n");
    state.counters["rows"] = rows;
}
BENCHMARK(Ours_ArrayInsert)->Unit(benchmark::kMillisecond);

}   // namespace
