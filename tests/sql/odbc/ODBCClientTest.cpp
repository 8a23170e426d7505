// The ODBC client on its own: the connection to a real data source (the
// SQLite ODBC driver under iODBC), its connect string, column values read
// into toolbox values, column names, and the statement preprocessor's
// rewriting of references into parameter markers.
#include <gtest/gtest.h>

#include <sql.h>
#include <sqlext.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "platform/core/VTime.h"
#include "platform/core/VValues.h"
#include "sql/VODBCCommands.h"
#include "sql/detail/VStmtPreprocessor.h"
#include "sql/odbc/detail/VODBCConnection.h"
#include "sql/odbc/detail/VODBCParameter.h"
#include "sql/odbc/detail/VODBCRecordSet.h"
#include "values/ChampVar.h"
#include "tests/sql/support/ODBCDrivers.h"

using sqltest::kSQLiteDriver;

namespace {

// Gives each test its own temporary directory holding two ODBC configuration files and a SQLite
// database, and points the driver manager there through the environment. The name "sales"
// therefore resolves to that private database, whatever data sources the machine has, and no test
// sees another's tables.
class ODBCClientTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip returns from SetUp at once, but TearDown still runs; fDir is still empty then,
        // which is what its check relies on.
        if (!std::filesystem::exists(kSQLiteDriver))
            GTEST_SKIP() << "the SQLite ODBC driver (libsqliteodbc) is not installed";
        std::string pattern = (std::filesystem::temp_directory_path() / "odbc-client-XXXXXX").string();
        // mkdtemp replaces the six X's in place, so it needs a writable string, and pattern holds
        // the real path only after the call succeeds.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        fDir = pattern;
        // The streams are temporaries, closed at the end of their statements, so both files are
        // complete on disk before a test connects.
        std::ofstream(fDir + "/odbcinst.ini") << "[SQLite3]\nDriver=" << kSQLiteDriver << "\n";
        std::ofstream(fDir + "/odbc.ini") << "[ODBC Data Sources]\nsales=SQLite3\n\n[sales]\nDriver=SQLite3\n"
                                          << "Database=" << fDir << "/sales.db\n";
        ::setenv("ODBCINI", (fDir + "/odbc.ini").c_str(), 1);
        ::setenv("ODBCINSTINI", (fDir + "/odbcinst.ini").c_str(), 1);
        ::setenv("ODBCSYSINI", fDir.c_str(), 1);
    }
    void TearDown() override
    {
        if (!fDir.empty())
            std::filesystem::remove_all(fDir);
    }
    // Runs a statement to its end on the connection's statement.
    void Exec(VODBCConnection& ioConnection, const char* inSQL)
    {
        VODBCRecordSet* set = ioConnection.GetRecordSet();
        ASSERT_NE(set, nullptr);
        set->SetDirectExecution(true);
        // ASSERT macros return without a value, so this helper has to be void; a failure leaves
        // Exec only, not the calling test.
        ASSERT_EQ(set->PrepareSQL(ovak::VString(inSQL)), 0) << inSQL;
        ASSERT_EQ(set->Execute(), 0);
        // Even statements without rows, such as CREATE TABLE, are stepped until IsEOF, so the
        // record set is finished before the next SQL text is prepared.
        while (!set->IsEOF())
            ASSERT_EQ(set->MoveNext(), 0);
    }
    std::string fDir;
};

// The connect string is compared whole, so a password part added anywhere in it would fail the
// test.
TEST_F(ODBCClientTest, ConnectsByNameWithoutEverKeepingThePassword)
{
    VODBCConnection connection(nullptr);
    // The "ODBC:" prefix selects nothing in odbc.ini: the data source name read back is plain
    // "sales". The other tests connect without the prefix.
    ASSERT_EQ(connection.Connect(ovak::VString("ODBC:sales"), ovak::VString("sa"), ovak::VString("pw-9")), 0);
    ovak::VString text;
    connection.GetDSNName(text);
    EXPECT_EQ(text.ToStdString(), "sales");
    connection.GetConnStr(text);
    EXPECT_EQ(text.ToStdString(), "DSN=sales;UID=sa");
    EXPECT_TRUE(ODBC_LINKED(ODBC_EntryPoint()));
    ovak::VString charset;
    connection.GetServerCharSet(charset);
    EXPECT_FALSE(charset.IsEmpty());
    // Automatic commit on: committing does nothing and succeeds.
    EXPECT_EQ(connection.SetAutoCommit(), 0);
    EXPECT_EQ(connection.Commit(), 0);

    VODBCConnection refused(nullptr);
    // "nosuch" has no entry in odbc.ini, so Connect returns -1. The same code stays readable
    // through GetErrorFlag afterwards, and the object does not count as connected.
    EXPECT_EQ(refused.Connect(ovak::VString("nosuch"), ovak::VString("sa"), ovak::VString("pw-9")), -1);
    EXPECT_FALSE(refused.IsConnected());
    EXPECT_EQ(refused.GetErrorFlag(), -1);
}

TEST_F(ODBCClientTest, ColumnValuesBecomeToolboxValuesOfTheirType)
{
    VODBCConnection connection(nullptr);
    ASSERT_EQ(connection.Connect(ovak::VString("sales"), ovak::VString(), ovak::VString()), 0);
    // Used as a column alias longer than the 255 characters GetName gives back.
    const std::string longName(300, 'c');
    Exec(connection, "CREATE TABLE v (i INTEGER, b BIGINT, s TIMESTAMP, r DOUBLE, t VARCHAR(8000), n INTEGER)");
    // SQLite's printf repeats the character as often as the precision says, so t holds 5000 x's
    // without a long literal in the statement.
    Exec(connection, "INSERT INTO v VALUES (7, 1099511627776, '2001-02-03 04:05:06.123456789', 2.5, "
                     "printf('%.5000c', 'x'), NULL)");
    VODBCRecordSet* set = connection.GetRecordSet();
    set->SetDirectExecution(true);
    ASSERT_EQ(set->PrepareSQL(ovak::VString(("SELECT i, b, s, r, t, n, 1 AS " + longName + " FROM v").c_str())), 0);
    ASSERT_EQ(set->Execute(), 0);
    // Execute does not stand on a row yet: the first MoveNext brings the only row, and the second,
    // at the end of the test, reports the end.
    ASSERT_EQ(set->MoveNext(), 0);
    ASSERT_FALSE(set->IsEOF());
    // Columns count from 1, and the caller owns the value returned, hence the unique_ptr.
    std::unique_ptr<ovak::VValueSingle> i(set->CreateVValue(1, false));
    std::unique_ptr<ovak::VValueSingle> b(set->CreateVValue(2, false));
    std::unique_ptr<ovak::VValueSingle> s(set->CreateVValue(3, false));
    std::unique_ptr<ovak::VValueSingle> r(set->CreateVValue(4, false));
    std::unique_ptr<ovak::VValueSingle> t(set->CreateVValue(5, false));
    std::unique_ptr<ovak::VValueSingle> n(set->CreateVValue(6, false));
    ASSERT_TRUE(i && b && s && r && t && n);
    EXPECT_EQ(i->GetValueKind(), ovak::VK_LONG);
    EXPECT_EQ(i->GetLong(), 7);
    // A BIGINT keeps all 64 bits.
    EXPECT_EQ(b->GetValueKind(), ovak::VK_LONG8);
    // 1 << 40 is 1099511627776, the inserted number; cut to its low 32 bits it would read as 0.
    EXPECT_EQ(b->GetLong8(), int64_t(1) << 40);
    // This must be a fatal check, since the static_cast to VTime below is valid only for a value
    // of this kind.
    ASSERT_EQ(s->GetValueKind(), ovak::VK_TIME);
    int32_t y, mo, d, h, mi, sec, ms;
    static_cast<ovak::VTime*>(s.get())->GetUTCTime(y, mo, d, h, mi, sec, ms);
    // The stored fraction .123456789 comes back as 123 milliseconds, its finer digits dropped, and
    // the hour is not shifted by a time zone.
    EXPECT_EQ(std::vector<int32_t>({y, mo, d, h, mi, sec, ms}), std::vector<int32_t>({2001, 2, 3, 4, 5, 6, 123}));
    EXPECT_EQ(r->GetReal(), 2.5);
    ovak::VString text;
    t->GetString(text);
    EXPECT_EQ(text.GetLength(), 5000) << "a long text is read whole";
    EXPECT_EQ(n->GetLong(), 0) << "a null number is 0";
    ovak::VString name;
    set->GetName(name, 7);
    EXPECT_EQ(name.GetLength(), 255);
    // Reaching the end is not an error: MoveNext still returns 0 and only IsEOF changes.
    EXPECT_EQ(set->MoveNext(), 0);
    EXPECT_TRUE(set->IsEOF());
}

TEST(ODBCTypes, ColumnTypesAndPieceSizes)
{
    struct Case {
        int16_t fSQL;
        int16_t fC;
    };
    // Wide texts and GUIDs are read as plain characters, and decimals as doubles. The last two
    // rows expect the code back unchanged, because ODBC gives the SQL type and its C type the same
    // number there.
    const Case cases[] = {{SQL_DECIMAL, SQL_C_DOUBLE},
                          {SQL_NUMERIC, SQL_C_DOUBLE},
                          {SQL_BIGINT, SQL_C_SBIGINT},
                          {SQL_WVARCHAR, SQL_C_CHAR},
                          {SQL_GUID, SQL_C_CHAR},
                          {SQL_VARBINARY, SQL_C_BINARY},
                          {SQL_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP},
                          {SQL_INTEGER, SQL_INTEGER}};
    for (const Case& c : cases)
        EXPECT_EQ(VODBCRecordSet::CTypeForSQLType(c.fSQL), c.fC) << c.fSQL;
    // With true, 512 gives 1032 bytes but 4 MiB gives only 1 MiB, so the piece does not grow with
    // the column without bound. With false, a size of 0 still gives 128 KiB.
    EXPECT_EQ(VODBCRecordSet::PieceSizeFor(true, 512), 1032);
    EXPECT_EQ(VODBCRecordSet::PieceSizeFor(true, 4 * 1024 * 1024), 1048576);
    EXPECT_EQ(VODBCRecordSet::PieceSizeFor(false, 0), 131072);
    // The odd piece comes first: 20000 is 4000 + 8000 + 8000. An exact multiple such as 16000 gets
    // no empty piece, while 0 gives one piece of length 0 rather than an empty list.
    EXPECT_EQ(VODBCParameter::PieceSizes(20000), (std::vector<int32_t>{4000, 8000, 8000}));
    EXPECT_EQ(VODBCParameter::PieceSizes(16000), (std::vector<int32_t>{8000, 8000}));
    EXPECT_EQ(VODBCParameter::PieceSizes(0), (std::vector<int32_t>{0}));
    // Text needs one byte more than its characters for the terminator. A timestamp takes the size
    // of its structure, six 16-bit fields and a 32-bit fraction, even when the column size is 0.
    EXPECT_EQ(ODBC_ComputeBufferSize(255, SQL_C_CHAR), 256);
    EXPECT_EQ(ODBC_ComputeBufferSize(0, SQL_C_TYPE_TIMESTAMP), 16);
}

TEST(ODBCParameterStores, DatesAndTextsInTheirElement)
{
    VODBCParameter date(nullptr, 1, SQL_C_DATE, SQL_DATE, 10, SQL_PARAM_INPUT);
    ASSERT_EQ(date.AllocateBuffer(), 0);
    // Month 0 makes the date invalid, yet the call succeeds and stores 1753-01-01 in place of the
    // whole date, year included. Only the all-zero date further down is kept as zeros.
    ASSERT_EQ(date.SetDate(2001, 0, 15, 1), 0);
    DATE_STRUCT d;
    std::memcpy(&d, date.GetBuffer().GetElement(1), sizeof d);
    EXPECT_EQ(std::vector<int>({d.year, d.month, d.day}), std::vector<int>({1753, 1, 1}));
    ASSERT_EQ(date.SetDate(0, 0, 0, 1), 0);
    std::memcpy(&d, date.GetBuffer().GetElement(1), sizeof d);
    EXPECT_EQ(std::vector<int>({d.year, d.month, d.day}), std::vector<int>({0, 0, 0}));
    EXPECT_EQ(date.SetDate(2001, 1, 1, 2), 1) << "no second element";

    VODBCParameter text(nullptr, 1, SQL_C_CHAR, SQL_VARCHAR, 255, SQL_PARAM_INPUT);
    ASSERT_EQ(text.AllocateBuffer(), 0);
    const std::string bytes(300, 'z');
    ASSERT_EQ(text.SetBytes(bytes.data(), 300, 1, false), 0);
    // The 300 bytes are cut to the 256-byte buffer of a 255-character column, and the length
    // recorded is the cut one.
    EXPECT_EQ(text.GetBuffer().GetLengths()[0], 256);
}

// Buffers filled the way a driver writes output parameters, read back as
// the language values their variables take.
TEST(ODBCParameterReaders, OutputBuffersBecomeValuesOfTheTargetKind)
{
    // Stands in for the driver: bytes go straight into element 1 and the length is set apart from
    // them. SQL_NULL_DATA is negative, so the copy size is raised to 0; converted to size_t it
    // would be enormous.
    auto text = [](const char* inBytes, int64_t inLength) {
        auto p = std::make_unique<VODBCParameter>(nullptr, 1, SQL_C_CHAR, SQL_VARCHAR, 300, SQL_PARAM_OUTPUT);
        EXPECT_EQ(p->AllocateBuffer(), 0);
        std::memcpy(p->GetBuffer().GetElement(1), inBytes, size_t(std::max<int64_t>(inLength, 0)));
        p->SetLength(1, inLength);
        return p;
    };
    struct Case {
        const char* fBytes;
        int64_t fLength;
        uint8_t fKind;
        // Null means that only the resulting length, 255, is checked.
        const char* fText;
    };
    // Has to outlive the cases, which keep a bare pointer to its characters.
    const std::string longText(300, 'q');
    const Case cases[] = {
        {"42", 2, CV_Long, "42"},
        {"-7.5", 4, CV_Real, "-7.5"},
        {"1099511627776", 13, CV_Long8, "1099511627776"},
        {"T", 1, CV_Bool, "1"},
        {"0", 1, CV_Bool, "0"},
        {"caf\xC3\xA9\0junk", 10, CV_Text, "caf\xC3\xA9"},   // the driver's terminator ends the text
        {longText.c_str(), 300, CV_Alpha, nullptr},          // an alpha value keeps 255 characters
        {"99", SQL_NULL_DATA, CV_Long, "0"},                 // a null element reads as 0
        {"99", SQL_NULL_DATA, CV_Text, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fBytes).substr(0, 20) + " kind " + std::to_string(c.fKind));
        auto p = text(c.fBytes, c.fLength);
        std::unique_ptr<ovak::VValueSingle> v;
        // The wanted kind decides the conversion, not the buffer's type, which is text in every
        // case here. A null element also has to produce a value object, not an empty pointer.
        ASSERT_EQ(ODBCToolBox::ColumnToCV(*p, c.fKind, ovak::VTC_UTF_8, v), 0);
        ASSERT_TRUE(v);
        ovak::VString out;
        v->GetString(out);
        if (c.fText != nullptr)
            EXPECT_EQ(out.ToStdString(), c.fText);
        else
            EXPECT_EQ(out.GetLength(), 255);
    }
    // Fixed-size buffers of the target's own C type, and a time.
    VODBCParameter big(nullptr, 1, SQL_C_SBIGINT, SQL_BIGINT, 19, SQL_PARAM_INPUT_OUTPUT);
    ASSERT_EQ(big.AllocateBuffer(), 0);
    const int64_t value = int64_t(1) << 40;
    ASSERT_EQ(big.SetFixed(&value, 8, 1), 0);
    std::unique_ptr<ovak::VValueSingle> v;
    ASSERT_EQ(ODBCToolBox::ColumnToCV(big, CV_Long8, ovak::VTC_UTF_8, v), 0);
    EXPECT_EQ(v->GetLong8(), value);
    VODBCParameter time(nullptr, 1, SQL_C_TYPE_TIME, SQL_TIME, 8, SQL_PARAM_OUTPUT);
    ASSERT_EQ(time.AllocateBuffer(), 0);
    ASSERT_EQ(time.SetTime(10, 20, 30, 1), 0);
    ASSERT_EQ(ODBCToolBox::ColumnToCV(time, CV_Time, ovak::VTC_UTF_8, v), 0);
    ASSERT_EQ(v->GetValueKind(), ovak::VK_DURATION);
    // 10:20:30 is 36000 + 1200 + 30 = 37230 seconds.
    EXPECT_EQ(static_cast<ovak::VDuration*>(v.get())->ConvertToMilliseconds(), 37230000);
    // A wide buffer holds 32-bit characters.
    VODBCParameter wide(nullptr, 1, SQL_C_WCHAR, SQL_WVARCHAR, 10, SQL_PARAM_OUTPUT);
    ASSERT_EQ(wide.AllocateBuffer(), 0);
    const uint32_t units[] = {'n', 0xE9, 0x1F600, 0};
    std::memcpy(wide.GetBuffer().GetElement(1), units, sizeof units);
    // The length counts bytes, not characters: three 4-byte characters make 12, and the
    // terminating 0 copied with them is left out.
    wide.SetLength(1, 12);
    ASSERT_EQ(ODBCToolBox::ColumnToCV(wide, CV_StrUnicode, ovak::VTC_UTF_8, v), 0);
    ovak::VString out;
    v->GetString(out);
    EXPECT_EQ(out.ToStdString(), "n\xC3\xA9\xF0\x9F\x98\x80");
}

TEST(StatementPreprocessor, ReferencesBecomeMarkersOutsideQuotesAndComments)
{
    struct Case {
        const char* fIn;
        const char* fOut;
        std::vector<std::string> fNames;
    };
    // Delimiters are not part of the name: ":[vName]" gives "vName" and "<<p>>" gives "p", whereas
    // the "$" and "<>" prefixes stay. An empty "<<>>" is left as text, and an unterminated comment
    // swallows the rest of the statement.
    const Case cases[] = {
        {"SELECT * FROM t WHERE a = :v AND b = ':v'", "SELECT * FROM t WHERE a = ? AND b = ':v'", {"v"}},
        {"VALUES (:$l, :<>g, :\xC3\x97x, <<p>>)", "VALUES (?, ?, ?, ?)", {"$l", "<>g", "\xC3\x97x", "p"}},
        {"x = :[vName]", "x = ?", {"vName"}},
        // "::" is a cast, after a value or after a reference.
        {"a::bc", "a::bc", {}},
        {"SELECT '7'::int + :v::int, x:::y", "SELECT '7'::int + ?::int, x:::y", {"v"}},
        {"a = :v", "a = :v", {}},
        {"<<>> and <<n >>", "<<>> and ?>", {"n"}},
        {"a /* c */ b // line\nc", "a  b c", {}},
        {"a /*/ b", "a  b", {}},
        {"'/* kept */' `// kept`", "'/* kept */' `// kept`", {}},
        {"a = \\:v", "a = \\:v", {}},
        {"end /", "end /", {}},
        {"'unterminated :v", "'unterminated :v", {}},
        {"a /* unterminated", "a ", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fIn);
        VStmtPreprocessor p{ovak::VString(c.fIn)};
        // Comments are taken out first, so Start looks for references in the stripped text; quoted
        // text passes through both steps unchanged.
        p.SkipComments();
        EXPECT_EQ(p.Start(), 0);
        EXPECT_EQ(p.GetOutput().ToStdString(), c.fOut);
        std::vector<std::string> names;
        for (const auto& e : p.GetPlaceholders())
            names.push_back(e.fName.ToStdString());
        // Compares order as well as content, since the markers are all alike and only their
        // position ties a "?" to its name.
        EXPECT_EQ(names, c.fNames);
    }
}

}   // namespace
