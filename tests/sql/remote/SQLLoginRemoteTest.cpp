// The SQL connection commands on a login to another server's SQL service
// ("IP:" address and port, a real service on 127.0.0.1 over the fixture's
// base): the login checked by the service, statements run there with their
// parameters, the rows loaded a number at a time; a statement refused by
// the server does not block the session; a refused login leaves none.
// Column targets of a remote statement become its INTO clause.
#include <gtest/gtest.h>

#include <string>

#include "../../Sources/CoreRuntime/support/DataFixture.h"
#include "interpreter/run/VSQLErrors.h"
#include "platform/engine/DB8Z.h"
#include "platform/engine/DB8ZSQLServer.h"
#include "sql/VODBCCommands.h"
#include "sql/VSQLBlocks.h"
#include "sql/detail/VSQLLoginSession.h"
#include "platform/network/VServerNetTools.h"
#include "Sources/CoreRuntime/VDBParameters.h"
#include "sql/remote/VSQLService.h"
#include "sql/remote/detail/SQL8ZConnector.h"

namespace datatest {
namespace {

using ovak::VString;

const bool sLoginRemoteInstalled = [] {
    sql_InstallCommands();
    sql_InstallODBCCommands();
    return true;
}();

class SQLLoginRemoteTest : public DataFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(sLoginRemoteInstalled);
        DataFixture::SetUp();
        fHarness->AddMethod("catch", "<>errors:=<>errors+1");
        ASSERT_EQ(fHarness->Run("<>errors:=0"), 0);
        fHarness->Context().SetOnErrorMethod(VString("catch"));
        for (int i = 1; i <= 5; ++i)
            AddClient(("r" + std::to_string(i)).c_str(), i, i);
        sqlremote::VSQLServiceHost host;
        ovak::CDB8ZBase* base = fBase.Get();
        host.fRetainBase = [base]() {
            base->Retain();
            return base;
        };
        host.fCheckLogin = [](const VString& inUser, const VString& inPassword, uint32_t& outID) {
            outID = 3;
            return inUser == VString("Alice") && inPassword == VString("secret");
        };
        fService.SetHost(host);
        sqlremote::VSQLServiceSettings s;
        s.fAddress = VString("127.0.0.1");
        s.fPort = 0;
        // These logins go over plain TCP.
        sqlremote::SetRequireTLSForLogin(false);
        ASSERT_EQ(fService.Start(s), ovak::VE_OK);
        fName = "ip:127.0.0.1:" + std::to_string(fService.GetPort());
    }
    void TearDown() override
    {
        if (fHarness)
            (void)fHarness->Run("External sql logout");
        fService.Stop();
        sqlremote::SetRequireTLSForLogin(true);
        DataFixture::TearDown();
    }
    int Run(const std::string& inText) { return fHarness->Run(inText); }
    VODBC_SQL_BindingsForExecute* Session() { return sql_GetSQLLoginSession(&fHarness->Context()); }
    std::string LastDescription()
    {
        const auto& errors = fHarness->Context().GetLastErrors();
        ovak::VString d;
        if (!errors.empty())
            (void)errors.back()->GetString("action_description", d);
        return d.ToStdString();
    }

    sqlremote::VSQLService fService;
    std::string fName;
};

}   // namespace

TEST_F(SQLLoginRemoteTest, StatementsRunOnTheServerOfTheLogin)
{
    ASSERT_EQ(Run("External sql login(\"" + fName + "\";\"Alice\";\"wrong\")\nvWrong:=OK\n"), 0);
    EXPECT_EQ(fHarness->Real("vWrong"), 0);
    EXPECT_EQ(LastDescription(), "Failed to connect to the remote server.");
    EXPECT_EQ(Session(), nullptr);

    ASSERT_EQ(Run("<>errors:=0\nExternal sql login(\"" + fName +
                  "\";\"Alice\";\"secret\")\nvLogin:=OK\n"
                  "vMin:=1\nDeclare text array(aName;0)\nDeclare longint array(aCode;0)\n"
                  "External sql execute(\"SELECT Name, Code FROM Clients WHERE Code > :vMin ORDER BY Code\";"
                  "aName;aCode)\n"
                  "External sql load row(2)\nvTwo:=Array length(aName)\nvFirst:=aName{1}\n"
                  "External sql load row(-1)\nvRest:=Array length(aName)\nvLast:=aCode{2}\n"
                  "vEnd:=External sql is eof\nExternal sql cancel load\n"),
              0);
    EXPECT_EQ(fHarness->Real("<>errors"), 0);
    EXPECT_EQ(fHarness->Real("vLogin"), 1);
    ASSERT_NE(Session(), nullptr);
    EXPECT_TRUE(Session()->fPassThrough);
    EXPECT_EQ(fHarness->Real("vTwo"), 2);
    EXPECT_EQ(fHarness->Text("vFirst"), "r2");
    EXPECT_EQ(fHarness->Real("vRest"), 2);
    EXPECT_EQ(fHarness->Real("vLast"), 5);
    EXPECT_EQ(fHarness->Real("vEnd"), 1);
    // The current SQL target is the login's name until the logout.
    ASSERT_EQ(Run("vDSN:=Get current sqldsn\n"), 0);
    EXPECT_EQ(fHarness->Text("vDSN"), "IP" + fName.substr(2));

    // Refused by the server: raised, and the next statement runs.
    ASSERT_EQ(Run("External sql execute(\"SELEC 1\")\nvBad:=OK\n"
                  "External sql execute(\"SELECT Code FROM Clients WHERE Code = 3\";vCode)\n"
                  "External sql load row\nvNext:=OK\n"),
              0);
    EXPECT_EQ(fHarness->Real("vBad"), 0);
    EXPECT_EQ(fHarness->Real("<>errors"), 1);
    EXPECT_EQ(fHarness->Real("vNext"), 1);
    EXPECT_EQ(fHarness->Real("vCode"), 3);
}

// A login with the operator "*" sends Begin SQL/End SQL blocks to the
// server of the login: with the service stopped, a block fails.
TEST_F(SQLLoginRemoteTest, ALoginForBlocksRunsThemOnItsServer)
{
    ASSERT_EQ(Run("External sql login(\"" + fName +
                  "\";\"Alice\";\"secret\";*)\nvLogin:=OK\n"
                  "vCode:=4\nBegin SQL\nSELECT Name FROM Clients WHERE Code = :vCode INTO :vName;\nEnd SQL\n"
                  "vOK:=OK\n"),
              0);
    EXPECT_EQ(fHarness->Real("<>errors"), 0);
    EXPECT_EQ(fHarness->Real("vLogin"), 1);
    EXPECT_EQ(fHarness->Real("vOK"), 1);
    EXPECT_EQ(fHarness->Text("vName"), "r4");
    fService.Stop();
    ASSERT_EQ(Run("Begin SQL\nSELECT Name FROM Clients WHERE Code = 5 INTO :vName;\nEnd SQL\nvOK:=OK\n"), 0);
    EXPECT_EQ(fHarness->Real("vOK"), 0);
    EXPECT_EQ(fHarness->Text("vName"), "r4");
    // After the logout blocks run on the engine here again.
    ASSERT_EQ(Run("External sql logout\nvDSN:=Get current sqldsn\n"
                  "Begin SQL\nSELECT Name FROM Clients WHERE Code = 5 INTO :vName;\nEnd SQL\nvOK:=OK\n"),
              0);
    EXPECT_EQ(fHarness->Text("vDSN"), ";DB8Z_SQL_LOCAL;");
    EXPECT_EQ(fHarness->Real("vOK"), 1);
    EXPECT_EQ(fHarness->Text("vName"), "r5");
}

TEST_F(SQLLoginRemoteTest, ColumnTargetsBecomeTheIntoClause)
{
    VODBC_SQL_BindingsForExecute session(&fHarness->Context());
    session.fInto.fTable = kClients;
    for (int16_t field : {int16_t(1), int16_t(2)}) {
        sqlbind::Bound b;
        b.fTable = kClients;
        b.fField = field;
        session.fInto.fBound.push_back(b);
    }
    VString statement("SELECT a, b FROM t ; \r\n\t;");
    ASSERT_EQ(AppendINTOToSQLStatement(statement, session, fBase.Get()), ovak::VE_OK);
    EXPECT_EQ(statement.ToStdString(), "SELECT a, b FROM t INTO :[Clients].[Name], :[Clients].[Code]");
    // A field the table does not have.
    session.fInto.fBound.back().fField = 99;
    statement = VString("SELECT 1");
    EXPECT_EQ(AppendINTOToSQLStatement(statement, session, fBase.Get()), ovak::MakeSQLSError(1002));
}

}   // namespace datatest

namespace datatest {

// Database parameter 54: a value from 0 on is the default idle time-out of
// connections made later (seconds); a negative one is this process's SQL
// end point's, given to its open connection and to the next one it opens.
TEST_F(SQLLoginRemoteTest, ParameterFiftyFourSetsTheSQLEndPointsIdleTimeOut)
{
    auto param = [&](bool inSet, int32_t inValue) {
        ovak::VDBParamRequest r;
        r.fSelector = 54;
        r.fSet = inSet;
        r.fValue = inValue;
        r.fContext = &fHarness->Context();
        bool unknown = true;
        const int32_t answer = ovak::GetSetDBParam_local(r, &unknown);
        EXPECT_FALSE(unknown);
        return answer;
    };
    const uint32_t before = ovak::ServerNetTools::GetDefaultClientIdleTimeOut();
    ASSERT_EQ(Run("External sql login(\"" + fName + "\";\"Alice\";\"secret\")\n"), 0);
    ASSERT_NE(Session(), nullptr);
    ASSERT_NE(Session()->GetConnection(), nullptr);
    EXPECT_EQ(param(false, 0), int32_t(before / 1000));
    EXPECT_EQ(param(true, -7), int32_t(before / 1000));
    EXPECT_EQ(Session()->GetConnection()->GetIdleTimeOut(), 7000u);
    EXPECT_EQ(ovak::ServerNetTools::GetDefaultClientIdleTimeOut(), before);
    ASSERT_EQ(Run("External sql logout\nExternal sql login(\"" + fName + "\";\"Alice\";\"secret\")\n"), 0);
    ASSERT_NE(Session(), nullptr);
    EXPECT_EQ(Session()->GetConnection()->GetIdleTimeOut(), 7000u);
    // The default changes for everyone, and answers in seconds.
    EXPECT_EQ(param(true, 3), int32_t(before / 1000));
    EXPECT_EQ(param(false, 0), 3);
    ovak::ServerNetTools::SetDefaultClientIdleTimeOut(before);
}

}   // namespace datatest

namespace datatest {

// Replication against the service: the records changed since the remote
// stamp come into arrays, the stamp moves on, a second replication brings
// only what changed since; a synchronisation of the fields' table
// exchanges both ways and is confirmed.
TEST_F(SQLLoginRemoteTest, TheServiceReplicatesItsTablesRecords)
{
    ovak::VRefPtr<ovak::CDB8ZTable> table(fBase->RetainTable(kClients), false);
    ASSERT_EQ(table->SetReplicationEnabled(true), ovak::VE_OK);
    const std::string replicate =
        "Declare text array(aName;0)\nDeclare longint array(aCode;0)\n"
        "External sql execute(\"REPLICATE Name, Code FROM Clients FOR REMOTE STAMP :vRemote, LOCAL STAMP :vLocal "
        "INTO :aName, :aCode\")\nvOK:=OK\nvN:=Array length(aName)\n";
    ASSERT_EQ(Run("<>errors:=0\nExternal sql login(\"" + fName + "\";\"Alice\";\"secret\")\nvRemote:=0\nvLocal:=0\n" +
                  replicate + "vFirst:=vRemote\nvLast:=aName{vN}\n"),
              0);
    EXPECT_EQ(fHarness->Real("<>errors"), 0) << LastDescription();
    EXPECT_EQ(fHarness->Real("vOK"), 1);
    EXPECT_EQ(fHarness->Real("vN"), 5);
    EXPECT_EQ(fHarness->Text("vLast"), "r5");
    ovak::VRefPtr<ovak::CDB8ZBaseContext> context(fBase->NewContext(), false);
    ovak::VError err = ovak::VE_OK;
    const double stamp = double(table->GetReplicationStamp(context.Get(), err));
    EXPECT_EQ(fHarness->Real("vFirst"), stamp);
    EXPECT_EQ(fHarness->Real("vLocal"), stamp);

    AddClient("r6", 6, 6);
    ASSERT_EQ(Run(replicate + "vOnly:=aName{1}\n"), 0);
    EXPECT_EQ(fHarness->Real("vOK"), 1) << LastDescription();
    EXPECT_EQ(fHarness->Real("vN"), 1);
    EXPECT_EQ(fHarness->Text("vOnly"), "r6");

    ASSERT_EQ(Run("External sql execute(\"SYNCHRONIZE Clients FOR REMOTE STAMP :vRemote, LOCAL STAMP :vLocal\";"
                  "[Clients]Name;[Clients]Code)\nvOK:=OK\nExternal sql cancel load\n"),
              0);
    EXPECT_EQ(fHarness->Real("<>errors"), 0) << LastDescription();
    EXPECT_EQ(fHarness->Real("vOK"), 1);
    EXPECT_EQ(table->CountRecords(context.Get(), err), 6);
    EXPECT_GE(fHarness->Real("vRemote"), stamp);
}

}   // namespace datatest
