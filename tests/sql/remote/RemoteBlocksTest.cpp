// Begin SQL/End SQL blocks of a remote client run on its server's SQL
// service (a real service on 127.0.0.1 over the fixture's base): values and
// arrays sent as parameters, INTO arrays filled from all rows, the first
// failing statement ending the block with one error, array kinds without a
// toolbox array refused. Pass-through blocks run through ODBC (the SQLite
// driver): two statements, the INTO targets of the second get all rows.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>

#include "../../Sources/CoreRuntime/support/DataFixture.h"
#include "../../platform/network/support/NetTestSupport.h"
#include "sql/detail/VBeginEndSQLSession.h"
#include "sql/VODBCCommands.h"
#include "opening/chain/V8ZServerConnection.h"
#include "sql/VSQLBlocks.h"
#include "sql/VSQLServerCommands.h"
#include "sql/remote/detail/SQL8ZConnector.h"
#include "sql/remote/VSQLService.h"
#include "values/context/VDatabaseAccess.h"
#include "tests/sql/support/ODBCDrivers.h"

using sqltest::kSQLiteDriver;

namespace datatest {
namespace {

using namespace sqlremote;
using ovak::VString;

// The commands are registered while static objects are initialised, so they exist before gtest
// runs its first test. The fixture's SetUp asserts the flag.
const bool sInstalled = [] {
    sql_InstallCommands();
    sql_InstallODBCCommands();
    sql_InstallServerCommands();
    return true;
}();

// The installed database answers, with the host database a remote client's.
class RemoteClientAccess : public VDatabaseAccess {
public:
    // Keeps a reference to the wrapped object, not a copy, so that object must outlive this one.
    // In RemoteBlocksTest it is the access that was installed before, which TearDown puts back.
    explicit RemoteClientAccess(const VDatabaseAccess& inInner) : fInner(inInner) {}
    // Apart from IsRemote, each override hands its arguments to fInner and returns the answer
    // unchanged, so tables, fields and contexts stay those of the local base. A virtual added to
    // VDatabaseAccess needs its forward here too, or the wrapper would not pass it on.
    ovak::V8ZDatabase* GetHostDatabase() const override { return fInner.GetHostDatabase(); }
    ovak::V8ZDatabase* GetContextDatabase(const VDBBaseContext* inBase) const override
    {
        return fInner.GetContextDatabase(inBase);
    }
    bool IsComponent(const ovak::V8ZDatabase* inDatabase) const override { return fInner.IsComponent(inDatabase); }
    // True whatever database is asked about; the argument is not looked at. This one answer is
    // what the wrapper changes.
    bool IsRemote(const ovak::V8ZDatabase*) const override { return true; }
    ovak::VDB8ZTableProxy* GetTable(ovak::V8ZDatabase* inDatabase, int16_t inTable) const override
    {
        return fInner.GetTable(inDatabase, inTable);
    }
    ovak::VDB8ZTableProxy* GetSubTable(ovak::VDB8ZTableProxy* inProxy, int16_t inField) const override
    {
        return fInner.GetSubTable(inProxy, inField);
    }
    bool IsFieldSubTable(const ovak::VDB8ZTableProxy* inProxy, int16_t inField) const override
    {
        return fInner.IsFieldSubTable(inProxy, inField);
    }
    uint8_t GetFieldKind(const ovak::VDB8ZTableProxy* inProxy, int16_t inField, int16_t* outLength) const override
    {
        return fInner.GetFieldKind(inProxy, inField, outLength);
    }
    bool IsSubTableProxy(const ovak::VDB8ZTableProxy* inProxy) const override
    {
        return fInner.IsSubTableProxy(inProxy);
    }
    int16_t GetTableNumber(const ovak::VDB8ZTableProxy* inProxy) const override
    {
        return fInner.GetTableNumber(inProxy);
    }
    VDBTableContext* GetTableContext(VDBBaseContext* inBase, int16_t inTable, bool inCreate) const override
    {
        return fInner.GetTableContext(inBase, inTable, inCreate);
    }
    VDBTableContext* GetTableContext(VDBBaseContext* inBase, ovak::VDB8ZTableProxy* inProxy,
                                     bool inCreate) const override
    {
        return fInner.GetTableContext(inBase, inProxy, inCreate);
    }
    int CountSortLines(const VSortLines& inLines) const override { return fInner.CountSortLines(inLines); }
    bool AddSortLine(VSortLines& ioLines, ovak::VDB8ZTableProxy* inProxy, int16_t inField, bool inAscending,
                     const ovak::VString& inPath, int inPosition) const override
    {
        return fInner.AddSortLine(ioLines, inProxy, inField, inAscending, inPath, inPosition);
    }

private:
    const VDatabaseAccess& fInner;
};

// Common ground of the remote and the pass-through tests. An error inside a script does not make
// Run fail: it calls the method "catch", which adds one to <>errors, and the script goes on. So
// tests expect 0 from Run even for a failing block and read OK and <>errors afterwards.
class BlocksFixture : public DataFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(sInstalled);
        DataFixture::SetUp();
        fHarness->AddMethod("catch", "<>errors:=<>errors+1");
        // The counter gets its 0 before "catch" becomes the error method, so the first error makes
        // it 1.
        ASSERT_EQ(fHarness->Run("<>errors:=0"), 0);
        fHarness->Context().SetOnErrorMethod(VString("catch"));
    }
    int Run(const std::string& inText) { return fHarness->Run(inText); }
    // Reads the database file with the sqlite3 program in a process of its own, so a test sees
    // what reached the file rather than what the engine under test reports. The output keeps its
    // final newline, hence "1\n" in the expectations. A failed run gives "!" and the error text,
    // which matches no expected result and shows up in the failure message.
    std::string Tool(const std::string& inFile, const std::string& inSQL)
    {
        auto r = nettest::Run({"sqlite3", "-readonly", inFile, inSQL});
        return r.fExit == 0 ? r.fOut : "!" + r.fErr;
    }
};

// Client and server share this process. fService serves the fixture's base over TCP, fConnection
// is the client's end, and the harness context gets a session that holds the connection.
// RemoteClientAccess then makes the database look remote, so that blocks take the road to the
// service.
class RemoteBlocksTest : public BlocksFixture {
protected:
    void SetUp() override
    {
        BlocksFixture::SetUp();
        ASSERT_TRUE(fLive.FromHexString(VString("0123456789ABCDEF0123456789ABCDEF")));
        VSQLServiceHost host;
        ovak::CDB8ZBase* base = fBase.Get();
        // Every call adds a reference before handing the base out, so the receiver has one of its
        // own to release and the fixture's stays untouched.
        host.fRetainBase = [base]() {
            base->Retain();
            return base;
        };
        const ovak::VUUID live = fLive;
        // The UUID is captured by value. Name and ID are written on refusal too; the result alone
        // decides, and it is true just for fLive coming from 127.0.0.1.
        host.fCheckLiveSession = [live](const ovak::VUUID& inUser, const std::string& inPeer, VString& outName,
                                        uint32_t& outID) {
            outName = VString("Bob");
            outID = 2;
            return inUser == live && inPeer == "127.0.0.1";
        };
        // The callbacks hold plain pointers to the fixture's counters, so the fixture must outlive
        // their use. The counters are atomic, so a call from another thread is counted correctly.
        std::atomic<int>* starts = &fStarts;
        std::atomic<int>* stops = &fStops;
        host.fStartServer = [starts]() {
            ++*starts;
            return ovak::VError(ovak::VE_OK);
        };
        host.fStopServer = [stops]() {
            ++*stops;
            return ovak::VError(ovak::VE_OK);
        };
        fService.SetHost(host);
        VSQLServiceSettings s;
        s.fAddress = VString("127.0.0.1");
        // Port 0 lets the system pick a free port, which spares the tests a fixed number. The port
        // is therefore known after Start, and the client options below take it from GetPort.
        s.fPort = 0;
        ASSERT_EQ(fService.Start(s), ovak::VE_OK);
        // The process's road to its server's SQL engine, as the first block
        // of a remote client opens it.
        SQL8ZConnector::Options o;
        o.fHost = VString("127.0.0.1");
        o.fPort = fService.GetPort();
        o.fUser = VString("Administrator");
        o.fLocal = true;
        // Has to be the UUID that fCheckLiveSession compares with. These options carry a user name
        // but no password.
        o.fServerUserUUID = fLive;
        ovak::VError err = 0;
        // The false makes the pointer take over the reference that Connect returns instead of
        // adding another; the new session below is held the same way.
        fConnection = ovak::VRefPtr<CSQL8ZConnection>(SQL8ZConnector::Connect(o, err), false);
        ASSERT_TRUE(fConnection) << std::hex << err;
        ovak::VRefPtr<VBeginEndSQLSession> session(new VBeginEndSQLSession(VBeginEndSQLSession::kRemoteOrPassThrough),
                                                   false);
        session->SetConnection(fConnection.Get());
        sql_SetBeginEndSQLSession(&fHarness->Context(), session.Get());
        // The swap comes last, when service, connection and session are in place. If an assertion
        // above ends SetUp early, fSaved is still null and TearDown knows there is nothing to put
        // back.
        fSaved = &VDatabaseAccess::Get();
        fRemote = std::make_unique<RemoteClientAccess>(*fSaved);
        VDatabaseAccess::Install(fRemote.get());
    }
    void TearDown() override
    {
        // Undone in reverse: the saved access returns before fRemote is destroyed with the
        // fixture, then the session leaves the context, the connection is dropped and the service
        // stops. DataFixture comes last because the service's host holds a plain pointer to its
        // base.
        if (fSaved != nullptr)
            VDatabaseAccess::Install(fSaved);
        if (fHarness)
            sql_SetBeginEndSQLSession(&fHarness->Context(), nullptr);
        fConnection = nullptr;
        fService.Stop();
        BlocksFixture::TearDown();
    }
    // The first entry of the context's error list, or 0 when the list is empty.
    ovak::VError LastError()
    {
        const auto& errors = fHarness->Context().GetLastErrors();
        return errors.empty() ? 0 : errors.front()->GetError();
    }

    VSQLService fService;
    std::atomic<int> fStarts{0};
    std::atomic<int> fStops{0};
    ovak::VUUID fLive;
    ovak::VRefPtr<CSQL8ZConnection> fConnection;
    // Not owned. Null means that SetUp never reached the swap.
    const VDatabaseAccess* fSaved = nullptr;
    std::unique_ptr<RemoteClientAccess> fRemote;
};

TEST_F(RemoteBlocksTest, ArraysGoAsToolboxArraysAndIntoArraysGetAllRows)
{
    // The INSERT has two arrays of three elements and one constant, and gives three rows, each
    // with 2.5 as Amount. With vMin at 20 the SELECT finds the codes 20 and 30: aOut grows from 0
    // to 2 elements, aOut{2} is "cy", and aOutCode{1} is 20 although that array was declared with
    // 7 elements.
    ASSERT_EQ(Run("Declare text array(aName;3)\nDeclare longint array(aCode;3)\n"
                  "aName{1}:=\"ann\"\naName{2}:=\"bob\"\naName{3}:=\"cy\"\n"
                  "aCode{1}:=10\naCode{2}:=20\naCode{3}:=30\n"
                  "Begin SQL\n"
                  "INSERT INTO Clients (Name, Code, Amount) VALUES (:aName, :aCode, 2.5);\n"
                  "End SQL\n"
                  "vOK1:=OK\n"
                  "vMin:=20\n"
                  "Declare text array(aOut;0)\nDeclare longint array(aOutCode;7)\n"
                  "Begin SQL\n"
                  "SELECT Name, Code FROM Clients WHERE Code >= :vMin ORDER BY Code INTO :aOut, :aOutCode;\n"
                  "End SQL\n"
                  "vOK2:=OK\nvCount:=Array length(aOut)\nvLast:=aOut{2}\nvCode:=aOutCode{1}\n"
                  "Begin SQL\nSELECT COUNT(*) FROM Clients INTO :vAll;\nEnd SQL\n"),
              0);
    EXPECT_EQ(fHarness->Real("<>errors"), 0);
    EXPECT_EQ(fHarness->Real("vOK1"), 1);
    EXPECT_EQ(fHarness->Real("vOK2"), 1);
    EXPECT_EQ(fHarness->Real("vCount"), 2);
    EXPECT_EQ(fHarness->Text("vLast"), "cy");
    EXPECT_EQ(fHarness->Real("vCode"), 20);
    EXPECT_EQ(fHarness->Real("vAll"), 3);
    // Every block used the one connection the process holds.
    ovak::VRefPtr<VBeginEndSQLSession> session(sql_RetainBeginEndSQLSession(&fHarness->Context()), false);
    ASSERT_TRUE(session);
    EXPECT_EQ(session->GetConnection(), fConnection.Get());
    EXPECT_TRUE(fConnection->IsConnected());
    EXPECT_EQ(Tool(fDir + "/d.8zd", "SELECT group_concat(Code, ',') FROM Clients;"), "10,20,30\n");
}

// A connector that counts the twins it was asked for.
class TwinCountingConnector : public ovak::IV8ZServerConnector {
public:
    bool GetServerPortNumber(int32_t& outPort) override
    {
        outPort = 0;
        return false;
    }
    void SetServerPortNumber(int32_t) override {}
    int32_t Connect(ovak::VDatabaseStartupParameters&, const VString&, ovak::VValueBag&, bool) override { return -1; }
    ovak::CDB8ZBase* OpenRemoteBase(const ovak::VUUID&, const ovak::VFolder*) override { return nullptr; }
    void StartCooperativeTwin() override { ++fTwins; }
    int fTwins = 0;
};

// A remote client's process without a connection of its own gets its twin
// on the server before its block runs there.
TEST_F(RemoteBlocksTest, ABlockOfAProcessWithoutItsOwnConnectionStartsItsTwin)
{
    TwinCountingConnector connector;
    ovak::IV8ZServerConnector* saved = ovak::opening_GetServerConnector();
    ovak::opening_SetServerConnector(&connector);
    const int status = Run("Begin SQL\nSELECT COUNT(*) FROM Clients INTO :vAll;\nEnd SQL\nvOK:=OK\n");
    // Put back before the status is asserted: a failing ASSERT leaves the function at once, and
    // the global pointer would then refer to a connector whose stack frame is gone.
    ovak::opening_SetServerConnector(saved);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(fHarness->Real("vOK"), 1);
    EXPECT_EQ(connector.fTwins, 1);
}

TEST_F(RemoteBlocksTest, AFailingStatementEndsTheBlockWithOneError)
{
    // Three statements, the middle one naming a missing table. The file ends up with code 1 alone:
    // the first row stays although the block failed, and the third statement does not run.
    ASSERT_EQ(Run("Begin SQL\n"
                  "INSERT INTO Clients (Name, Code) VALUES ('first', 1);\n"
                  "INSERT INTO NoSuchTable (X) VALUES (2);\n"
                  "INSERT INTO Clients (Name, Code) VALUES ('third', 3);\n"
                  "End SQL\n"
                  "vOK:=OK\n"),
              0);
    EXPECT_EQ(fHarness->Real("vOK"), 0);
    EXPECT_EQ(fHarness->Real("<>errors"), 1);
    EXPECT_EQ(Tool(fDir + "/d.8zd", "SELECT group_concat(Code, ',') FROM Clients;"), "1\n");
}

TEST_F(RemoteBlocksTest, AnArrayKindWithoutAToolboxArrayIsRefused)
{
    ASSERT_EQ(Run("Declare picture array(aPictures;3)\n"
                  "Begin SQL\nINSERT INTO Clients (Name) VALUES (:aPictures);\nEnd SQL\nvOK:=OK\n"),
              0);
    EXPECT_EQ(fHarness->Real("vOK"), 0);
    EXPECT_EQ(fHarness->Real("<>errors"), 1);
    EXPECT_EQ(LastError(), ovak::MakeError(ovak::FourCC("SQLS"), 1111));
    // The refusal comes before anything is inserted, so the table is still empty.
    EXPECT_EQ(Tool(fDir + "/d.8zd", "SELECT COUNT(*) FROM Clients;"), "0\n");
}

TEST_F(RemoteBlocksTest, StartAndStopActOnTheServersSQLServer)
{
    ASSERT_EQ(Run("Start sql server\nvStart:=OK\nStop sql server\nvStop:=OK\n"), 0);
    EXPECT_EQ(fHarness->Real("vStart"), 1);
    EXPECT_EQ(fHarness->Real("vStop"), 1);
    // The counters belong to the host callbacks, so 1 and 1 show that each command reached the
    // server side exactly once.
    EXPECT_EQ(fStarts.load(), 1);
    EXPECT_EQ(fStops.load(), 1);
    EXPECT_FALSE(GetSQLService().IsRunning()) << "the client's own service is not touched";
    // Without a connection to the server: the error, OK 0.
    fConnection->Close();
    ASSERT_EQ(Run("Stop sql server\nvStop:=OK\n"), 0);
    EXPECT_EQ(fHarness->Real("vStop"), 0);
    // The counter was last zeroed in SetUp, so a total of 1 also shows that the earlier start and
    // stop raised no error.
    EXPECT_EQ(fHarness->Real("<>errors"), 1);
}

// Uses neither the SQL service nor the remote access. "Use external sql" names the data source
// "outside", which the two ini files lead through the entry SQLite3 to the driver library and to
// the database file fData.
class PassThroughBlocksTest : public BlocksFixture {
protected:
    void SetUp() override
    {
        // Runs before the driver check because the paths below need fDir. gtest calls TearDown
        // after a skip too, so the fixture is still taken down.
        BlocksFixture::SetUp();
        if (!std::filesystem::exists(kSQLiteDriver))
            GTEST_SKIP() << "the SQLite ODBC driver (libsqliteodbc) is not installed";
        fData = fDir + "/outside.db";
        std::ofstream(fDir + "/odbcinst.ini") << "[SQLite3]\nDescription=SQLite3\nDriver=" << kSQLiteDriver << "\n";
        std::ofstream(fDir + "/odbc.ini") << "[ODBC Data Sources]\noutside=SQLite3\n\n[outside]\nDriver=SQLite3\n"
                                          << "Database=" << fData << "\n";
        ::setenv("ODBCINI", (fDir + "/odbc.ini").c_str(), 1);
        ::setenv("ODBCINSTINI", (fDir + "/odbcinst.ini").c_str(), 1);
        ::setenv("ODBCSYSINI", fDir.c_str(), 1);
    }
    void TearDown() override
    {
        if (fHarness) {
            sql_SetBeginEndSQLSession(&fHarness->Context(), nullptr);
            // Needs the live context, so it comes before the base fixture's TearDown. fHarness can
            // be null when SetUp failed early.
            ODBCCommands::Delete(&fHarness->Context());
        }
        BlocksFixture::TearDown();
    }
    std::string fData;
};

TEST_F(PassThroughBlocksTest, TwoStatementsRunAndTheSecondFillsItsTargets)
{
    // The semicolon inside 'x; not a split' must not end the statement, and the last statement of
    // each block has none. The second block inserts a third row before it selects, so aA receives
    // 1, 2, 3 and aB{1} is the quoted text in one piece.
    ASSERT_EQ(Run("Use external sql(\"outside\")\nvLogin:=OK\n"
                  "Begin SQL\n"
                  "CREATE TABLE t (a INTEGER, b TEXT); INSERT INTO t VALUES (1, 'x; not a split'), (2, 'y')\n"
                  "End SQL\n"
                  "vOK1:=OK\n"
                  "Declare longint array(aA;0)\nDeclare text array(aB;0)\n"
                  "Begin SQL\n"
                  "INSERT INTO t VALUES (3, 'z'); SELECT a, b FROM t ORDER BY a INTO :aA, :aB\n"
                  "End SQL\n"
                  "vOK2:=OK\nvCount:=Array length(aA)\nvFirst:=aB{1}\nvLast:=aA{3}\n"
                  "Use local sql\n"),
              0);
    EXPECT_EQ(fHarness->Real("vLogin"), 1);
    // Collected ahead of the checks so that a failing block prints the error descriptions with the
    // expectation.
    std::string texts;
    for (const auto& e : fHarness->Context().GetLastErrors()) {
        ovak::VString t;
        e->GetErrorDescription(t);
        texts += t.ToStdString() + "|";
    }
    EXPECT_EQ(fHarness->Real("vOK1"), 1) << texts;
    EXPECT_EQ(fHarness->Real("vOK2"), 1);
    EXPECT_EQ(fHarness->Real("<>errors"), 0);
    EXPECT_EQ(fHarness->Real("vCount"), 3);
    EXPECT_EQ(fHarness->Text("vFirst"), "x; not a split");
    EXPECT_EQ(fHarness->Real("vLast"), 3);
    EXPECT_EQ(Tool(fData, "SELECT group_concat(a, ',') FROM t;"), "1,2,3\n");
}

TEST_F(PassThroughBlocksTest, AFailingStatementStopsTheRest)
{
    // OK is copied right after the block, before "Use local sql" runs, so that the value is the
    // block's own.
    ASSERT_EQ(Run("Use external sql(\"outside\")\n"
                  "Begin SQL\n"
                  "CREATE TABLE u (a INTEGER); INSERT INTO nowhere VALUES (1); INSERT INTO u VALUES (2)\n"
                  "End SQL\n"
                  "vOK:=OK\nUse local sql\n"),
              0);
    EXPECT_EQ(fHarness->Real("vOK"), 0);
    // At least one, since the exact number of errors is left open here, unlike in the remote
    // tests.
    EXPECT_GE(fHarness->Real("<>errors"), 1);
    // A count of 0, rather than the "!" text for a missing table, shows that the CREATE took
    // effect and the last INSERT did not run.
    EXPECT_EQ(Tool(fData, "SELECT COUNT(*) FROM u;"), "0\n");
}

}   // namespace
}   // namespace datatest
