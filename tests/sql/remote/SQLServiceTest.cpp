// The SQL service on 127.0.0.1 at a port the system picks, over the data
// fixture's engine base: a client process of its own runs statements with
// single and array parameters; logins are checked (the local road only for
// a live session of the same peer); TLS is spoken to openssl s_client and
// the client; frames beyond the cap and stray bytes end the connection; a
// stopped service closes its port.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "../../Sources/CoreRuntime/support/DataFixture.h"
#include "../../platform/network/support/NetTestSupport.h"
#include "Sources/CoreRuntime/VEnvironmentLog.h"
#include "platform/core/VLog.h"
#include "platform/core/VValues.h"
#include "platform/engine/DB8ZSQLServer.h"
#include "platform/ipc/VLoginTempo.h"
#include "platform/network/VTCPEndPoint.h"
#include "sql/remote/detail/SQL8ZConnector.h"
#include "sql/remote/detail/VSQLRemoteProtocol.h"
#include "sql/remote/VSQLService.h"

namespace datatest {
namespace {

using namespace sqlremote;

class SQLServiceTest : public DataFixture {
protected:
    void SetUp() override
    {
        DataFixture::SetUp();
        // Each case's failed logins count from nothing: those of the case
        // before would make its answers wait.
        ovak::VLoginTempo::Reset();
        ASSERT_TRUE(fLiveUser.FromHexString(ovak::VString("00112233445566778899AABBCCDDEEFF")));
        VSQLServiceHost host;
        ovak::CDB8ZBase* base = fBase.Get();
        host.fRetainBase = [base]() {
            base->Retain();
            return base;
        };
        // Most tests speak plain TCP; the one of logins in the clear turns
        // the requirement back on.
        SetRequireTLSForLogin(false);
        std::atomic<int>* checks = &fLoginChecks;
        host.fCheckLogin = [checks](const ovak::VString& inUser, const ovak::VString& inPassword, uint32_t& outID) {
            ++*checks;
            // Any password opens "Administrator" here: the service must
            // still refuse it without one.
            if (inUser == ovak::VString("Administrator")) {
                outID = 1;
                return true;
            }
            outID = 3;
            return inUser == ovak::VString("Alice") && inPassword == ovak::VString("secret");
        };
        const ovak::VUUID live = fLiveUser;
        host.fCheckLiveSession = [live](const ovak::VUUID& inUser, const std::string& inPeer, ovak::VString& outName,
                                        uint32_t& outID) {
            if (!(inUser == live) || inPeer != "127.0.0.1")
                return false;
            outName = ovak::VString("Bob");
            outID = 4;
            return true;
        };
        std::atomic<int>* stops = &fStops;
        host.fStopServer = [stops]() {
            ++*stops;
            return ovak::VError(ovak::VE_OK);
        };
        fService.SetHost(host);
    }
    void TearDown() override
    {
        fService.Stop();
        SetRequireTLSForLogin(true);
        DataFixture::TearDown();
    }
    VSQLServiceSettings Plain()
    {
        VSQLServiceSettings s;
        s.fAddress = ovak::VString("127.0.0.1");
        s.fPort = 0;
        return s;
    }
    nettest::RunResult Client(const std::vector<std::string>& inArgs, bool inSSL = false)
    {
        std::vector<std::string> args = {OVAK_SQL_CLIENT, "127.0.0.1", std::to_string(fService.GetPort()),
                                         inSSL ? "1" : "0"};
        args.insert(args.end(), inArgs.begin(), inArgs.end());
        return nettest::Run(args);
    }
    ovak::VRefPtr<CSQL8ZConnection> Connect(const ovak::VString& inUser, const ovak::VString& inPassword,
                                            ovak::VError& outError, bool inLocal = false,
                                            const ovak::VUUID* inServerUser = nullptr)
    {
        SQL8ZConnector::Options o;
        o.fHost = ovak::VString("127.0.0.1");
        o.fPort = fService.GetPort();
        o.fUser = inUser;
        o.fPassword = inPassword;
        o.fLocal = inLocal;
        if (inServerUser != nullptr)
            o.fServerUserUUID = *inServerUser;
        return ovak::VRefPtr<CSQL8ZConnection>(SQL8ZConnector::Connect(o, outError), false);
    }

    VSQLService fService;
    ovak::VUUID fLiveUser;
    std::atomic<int> fLoginChecks{0};
    std::atomic<int> fStops{0};
};

// A server user that leaves ends the connections its client opened on the
// local road; a plain login's connection stays.
TEST_F(SQLServiceTest, ALeavingServerUsersConnectionsEnd)
{
    ASSERT_EQ(fService.Start(Plain()), ovak::VE_OK);
    ovak::VError err = 0;
    auto local = Connect(ovak::VString("Administrator"), ovak::VString(), err, true, &fLiveUser);
    ASSERT_TRUE(local) << err;
    auto plain = Connect(ovak::VString("Alice"), ovak::VString("secret"), err);
    ASSERT_TRUE(plain) << err;
    std::unique_ptr<VSQL8ZResultSet> result;
    ovak::VString text;
    ASSERT_EQ(local->Execute(ovak::VString("SELECT 1"), {}, result, text), ovak::VE_OK);
    fService.CloseServerUserConnections(fLiveUser);
    EXPECT_NE(local->Execute(ovak::VString("SELECT 1"), {}, result, text), ovak::VE_OK);
    EXPECT_FALSE(local->IsConnected());
    EXPECT_EQ(plain->Execute(ovak::VString("SELECT 1"), {}, result, text), ovak::VE_OK);
}

TEST_F(SQLServiceTest, AClientProcessRunsStatementsWithValuesAndArrays)
{
    ASSERT_EQ(fService.Start(Plain()), ovak::VE_OK);
    ASSERT_GT(fService.GetPort(), 0);
    // Three rows from arrays of three elements: one execution per element.
    auto insert = Client({"Alice", "secret", "INSERT INTO Clients (Name, Code, Amount) VALUES (:n, :c, :a)",
                          "as:ann,bob,cy", "ai:1,2,3", "ar:1.5,2.5,3.5"});
    ASSERT_EQ(insert.fExit, 0) << insert.fOut << insert.fErr;
    auto select = Client({"Alice", "secret", "SELECT Name, Amount FROM Clients WHERE Code >= :c ORDER BY Code", "i:2"});
    ASSERT_EQ(select.fExit, 0) << select.fOut << select.fErr;
    EXPECT_EQ(select.fOut, "COLS\tName\tAmount\nROW\tbob\t2.5\nROW\tcy\t3.5\nAFFECTED 2\n");
    // An engine failure comes back with its code and text; the connection stays usable.
    ovak::VError err = 0;
    auto c = Connect(ovak::VString("Alice"), ovak::VString("secret"), err);
    ASSERT_TRUE(c) << std::hex << err;
    std::unique_ptr<VSQL8ZResultSet> result;
    ovak::VString text;
    EXPECT_NE(c->Execute(ovak::VString("SELECT * FROM NoSuchTable"), {}, result, text), ovak::VE_OK);
    EXPECT_GT(text.GetLength(), 0);
    std::vector<Parameter> none;
    ASSERT_EQ(c->Execute(ovak::VString("SELECT COUNT(*) FROM Clients"), none, result, text), ovak::VE_OK);
    ASSERT_EQ(result->GetRowCount(), 1);
    EXPECT_EQ(result->GetValue(0, 0)->GetLong(), 3);
}

// Texts keep their characters both ways (accents, a character beyond the
// 16-bit range, a lone surrogate as the converter gives it), and a
// connection's answers stay whole when a small one follows a large one
// (several rows frames) and a large one follows again.
TEST_F(SQLServiceTest, TextsAndAnswersOfEverySizeStayWholeOnOneConnection)
{
    ASSERT_EQ(fService.Start(Plain()), ovak::VE_OK);
    ovak::VError err = 0;
    auto c = Connect(ovak::VString("Alice"), ovak::VString("secret"), err);
    ASSERT_TRUE(c) << std::hex << err;
    const std::u16string kinds[] = {u"plain", u"\u00e9t\u00e9 \u00e0 Z\u00fcrich", u"\U0001F600 smile",
                                    std::u16string(1, char16_t(0xD800)) + u"lone", u""};
    constexpr int32_t kRows = 3000;
    std::vector<Parameter> p(2);
    ASSERT_EQ(CreateVArray(ovak::VK_STRING, kRows, p[0]), ovak::VE_OK);
    ASSERT_EQ(CreateVArray(ovak::VK_LONG, kRows, p[1]), ovak::VE_OK);
    auto nameOf = [&](int32_t i) {
        const std::u16string& k = kinds[size_t(i) % std::size(kinds)];
        std::u16string name = k + u" " + std::u16string(size_t(i % 20), u'\u00f8');
        return ovak::VString(reinterpret_cast<const ovak::UniChar*>(name.data()), ovak::VIndex(name.size()));
    };
    for (int32_t i = 0; i < kRows; ++i) {
        p[0].fElements[size_t(i)] = std::make_unique<ovak::VString>(nameOf(i));
        p[1].fElements[size_t(i)] = std::make_unique<ovak::VLong>(i);
    }
    std::unique_ptr<VSQL8ZResultSet> result;
    ovak::VString text;
    ASSERT_EQ(c->Execute(ovak::VString("INSERT INTO Clients (Name, Code) VALUES (:n, :c)"), p, result, text),
              ovak::VE_OK)
        << text.ToStdString();
    // What the name became in the base, read by the component itself: the
    // lone surrogate is the converter's business, the rest comes back as sent.
    ovak::VRefPtr<ovak::CSQLServer> server(ovak::CSQLServer::RetainComponent(ovak::kSQLServerSignature), false);
    ASSERT_TRUE(server);
    ovak::VRefPtr<ovak::CDB8ZBaseContext> context(fBase->NewContext(), false);
    int64_t session = -1;
    ASSERT_EQ(server->OpenSession(fBase.Get(), context.Get(), true, 0, session), ovak::VE_OK);
    const ovak::VString all("SELECT Name, Code FROM Clients ORDER BY Code");
    ovak::SQLSDescription d;
    ovak::SQLSExecution x;
    ASSERT_EQ(server->ParseStatements(session, all, d), ovak::VE_OK);
    ASSERT_EQ(server->ExecuteStatement(session, 0, {}, ovak::VString(), -1, -1, false, false, nullptr, x), ovak::VE_OK);
    ASSERT_EQ(x.fRowCount, kRows);
    std::vector<ovak::VString> stored(kRows);
    for (int32_t r = 0; r < kRows; ++r) {
        ovak::VValueSingle* raw = nullptr;
        ASSERT_EQ(server->GetValue(session, 0, r, 0, raw), ovak::VE_OK);
        std::unique_ptr<ovak::VValueSingle> v(raw);
        ASSERT_TRUE(v);
        v->GetString(stored[size_t(r)]);
        if (r % int32_t(std::size(kinds)) != 3) {
            EXPECT_EQ(stored[size_t(r)], nameOf(r)) << r;
        }
    }
    server->CloseSession(session);

    auto expectAll = [&]() {
        ASSERT_EQ(c->Execute(all, {}, result, text), ovak::VE_OK) << text.ToStdString();
        ASSERT_EQ(result->GetRowCount(), kRows);
        for (int32_t r = 0; r < kRows; ++r) {
            ASSERT_NE(result->GetValue(r, 0), nullptr) << r;
            ovak::VString got;
            result->GetValue(r, 0)->GetString(got);
            ASSERT_EQ(got, stored[size_t(r)]) << r;
            ASSERT_EQ(result->GetValue(r, 1)->GetLong(), r);
        }
    };
    expectAll();
    for (int32_t code : {7, 8, 9}) {
        std::vector<Parameter> one(1);
        one[0].fValue = std::make_unique<ovak::VLong>(code);
        ASSERT_EQ(c->Execute(ovak::VString("SELECT Name FROM Clients WHERE Code = :c"), one, result, text),
                  ovak::VE_OK);
        ASSERT_EQ(result->GetRowCount(), 1);
        ovak::VString got;
        result->GetValue(0, 0)->GetString(got);
        EXPECT_EQ(got, stored[size_t(code)]);
        ASSERT_TRUE(result->Next());
        EXPECT_EQ(result->GetCurrentValue(0), result->GetValue(0, 0));
        EXPECT_FALSE(result->Next());
        EXPECT_EQ(result->GetCurrentValue(0), nullptr);
    }
    expectAll();
}

// Results a client keeps stay as they came while its connection runs more
// statements: the same statement again, one whose columns have the same
// names but other kinds, one of other names.
TEST_F(SQLServiceTest, KeptResultsKeepTheirColumnsAndValues)
{
    ASSERT_EQ(fService.Start(Plain()), ovak::VE_OK);
    ovak::VError err = 0;
    auto c = Connect(ovak::VString("Alice"), ovak::VString("secret"), err);
    ASSERT_TRUE(c) << std::hex << err;
    std::unique_ptr<VSQL8ZResultSet> result;
    ovak::VString text;
    ASSERT_EQ(
        c->Execute(ovak::VString("INSERT INTO Clients (Name, Code, Amount) VALUES ('ann', 1, 0.5), ('bob', 2, 1)"), {},
                   result, text),
        ovak::VE_OK)
        << text.ToStdString();
    struct Run {
        const char* fSQL;
        int32_t fCode;
        const char* fNames;   // each followed by ";"
        uint8_t fKind;        // of the first column
        const char* fFirst;   // the first value as text
    };
    const Run runs[] = {
        {"SELECT Name AS X, Amount FROM Clients WHERE Code = :c", 1, "X;Amount;", ovak::VK_STRING, "ann"},
        {"SELECT Name AS X, Amount FROM Clients WHERE Code = :c", 2, "X;Amount;", ovak::VK_STRING, "bob"},
        {"SELECT Code AS X, Amount FROM Clients WHERE Code = :c", 2, "X;Amount;", ovak::VK_LONG, "2"},
        {"SELECT Name AS Y, Amount FROM Clients WHERE Code = :c", 1, "Y;Amount;", ovak::VK_STRING, "ann"},
        {"SELECT Name AS X, Amount FROM Clients WHERE Code = :c", 1, "X;Amount;", ovak::VK_STRING, "ann"},
    };
    std::vector<std::unique_ptr<VSQL8ZResultSet>> kept;
    auto check = [](const VSQL8ZResultSet& inResult, const Run& inRun) {
        SCOPED_TRACE(inRun.fSQL);
        std::string names;
        for (int32_t i = 0; i < inResult.GetColumnCount(); ++i)
            names += inResult.GetColumnName(i).ToStdString() + ";";
        EXPECT_EQ(names, inRun.fNames);
        ASSERT_EQ(inResult.GetRowCount(), 1);
        EXPECT_EQ(inResult.GetColumnKind(0), inRun.fKind);
        ASSERT_NE(inResult.GetValue(0, 0), nullptr);
        EXPECT_EQ(inResult.GetValue(0, 0)->GetValueKind(), inRun.fKind);
        ovak::VString first;
        inResult.GetValue(0, 0)->GetString(first);
        EXPECT_EQ(first.ToStdString(), inRun.fFirst);
        EXPECT_EQ(inResult.GetValue(0, 1)->GetReal(), inRun.fCode * 0.5);
    };
    for (const Run& run : runs) {
        std::vector<Parameter> p(1);
        p[0].fValue = std::make_unique<ovak::VLong>(run.fCode);
        ASSERT_EQ(c->Execute(ovak::VString(run.fSQL), p, result, text), ovak::VE_OK) << text.ToStdString();
        check(*result, run);
        kept.push_back(std::move(result));
    }
    for (size_t i = 0; i < kept.size(); ++i)
        check(*kept[i], runs[i]);
}

// A statement sent again on a connection runs with each call's values, also
// after a failing run of it.
TEST_F(SQLServiceTest, AStatementSentAgainRunsWithItsNewValues)
{
    ASSERT_EQ(fService.Start(Plain()), ovak::VE_OK);
    ovak::VError err = 0;
    auto c = Connect(ovak::VString("Alice"), ovak::VString("secret"), err);
    ASSERT_TRUE(c) << std::hex << err;
    std::unique_ptr<VSQL8ZResultSet> result;
    ovak::VString text;
    auto values = [](const char* inName, int32_t inCode) {
        std::vector<Parameter> p(3);
        p[0].fValue = std::make_unique<ovak::VString>(inName);
        p[1].fValue = std::make_unique<ovak::VLong>(inCode);
        p[2].fValue = std::make_unique<ovak::VReal>(inCode * 0.5);
        return p;
    };
    const ovak::VString insert("INSERT INTO Clients (Name, Code, Amount) VALUES (:n, :c, :a)");
    for (const auto& [name, code] : {std::pair{"ann", 1}, {"bob", 2}, {"cy", 3}})
        ASSERT_EQ(c->Execute(insert, values(name, code), result, text), ovak::VE_OK) << name;
    // The same code again breaks the unique field: the next run is fine.
    EXPECT_NE(c->Execute(insert, values("dup", 2), result, text), ovak::VE_OK);
    ASSERT_EQ(c->Execute(insert, values("dee", 4), result, text), ovak::VE_OK);

    const ovak::VString select("SELECT Name, Amount FROM Clients WHERE Code = :c");
    auto byCode = [&](int32_t inCode) {
        std::vector<Parameter> p(1);
        p[0].fValue = std::make_unique<ovak::VLong>(inCode);
        return p;
    };
    for (const auto& [code, name] : {std::pair{2, "bob"}, {4, "dee"}, {1, "ann"}, {3, "cy"}}) {
        ASSERT_EQ(c->Execute(select, byCode(code), result, text), ovak::VE_OK) << code;
        ASSERT_EQ(result->GetRowCount(), 1);
        ovak::VString got;
        result->GetValue(0, 0)->GetString(got);
        EXPECT_EQ(got.ToStdString(), name);
        EXPECT_EQ(result->GetValue(0, 1)->GetReal(), code * 0.5);
    }
    EXPECT_NE(c->Execute(select, {}, result, text), ovak::VE_OK);   // a value missing
    ASSERT_EQ(c->Execute(select, byCode(5), result, text), ovak::VE_OK);
    EXPECT_EQ(result->GetRowCount(), 0);
}

// An answer of many rows comes in several rows frames; the client gets
// every row, each cell the value the component itself makes of it (field
// columns, computed ones, SQL NULL, a column whose cells vary by row).
TEST_F(SQLServiceTest, ALargeAnswerGivesEachValueTheComponentMakes)
{
    ASSERT_EQ(fService.Start(Plain()), ovak::VE_OK);
    ovak::VError err = 0;
    auto c = Connect(ovak::VString("Alice"), ovak::VString("secret"), err);
    ASSERT_TRUE(c) << std::hex << err;
    constexpr int32_t kClients = 150;
    std::vector<Parameter> p(3);
    ASSERT_EQ(CreateVArray(ovak::VK_STRING, kClients, p[0]), ovak::VE_OK);
    ASSERT_EQ(CreateVArray(ovak::VK_LONG, kClients, p[1]), ovak::VE_OK);
    ASSERT_EQ(CreateVArray(ovak::VK_REAL, kClients, p[2]), ovak::VE_OK);
    for (int32_t i = 0; i < kClients; ++i) {
        p[0].fElements[size_t(i)] = std::make_unique<ovak::VString>(("client named " + std::to_string(i)).c_str());
        p[1].fElements[size_t(i)] = std::make_unique<ovak::VLong>(i - 20);
        p[2].fElements[size_t(i)] = std::make_unique<ovak::VReal>(i / 3.0);
    }
    std::unique_ptr<VSQL8ZResultSet> result;
    ovak::VString text;
    ASSERT_EQ(
        c->Execute(ovak::VString("INSERT INTO Clients (Name, Code, Amount) VALUES (:n, :c, :a)"), p, result, text),
        ovak::VE_OK)
        << text.ToStdString();
    // About 1.3 MB of rows: five frames or so.
    const ovak::VString select(
        "SELECT x.Name, x.Code, x.Amount, y.Code * 2, NULL, CASE WHEN y.Code % 2 = 0 THEN 'even' ELSE y.Code END, "
        "x.Amount + y.Code FROM Clients AS x, Clients AS y ORDER BY x.Code, y.Code");
    ASSERT_EQ(c->Execute(select, {}, result, text), ovak::VE_OK) << text.ToStdString();
    ASSERT_EQ(result->GetRowCount(), kClients * kClients);
    ASSERT_EQ(result->GetColumnCount(), 7);

    ovak::VRefPtr<ovak::CSQLServer> server(ovak::CSQLServer::RetainComponent(ovak::kSQLServerSignature), false);
    ASSERT_TRUE(server);
    ovak::VRefPtr<ovak::CDB8ZBaseContext> context(fBase->NewContext(), false);
    int64_t session = -1;
    ASSERT_EQ(server->OpenSession(fBase.Get(), context.Get(), true, 0, session), ovak::VE_OK);
    ovak::SQLSDescription d;
    ovak::SQLSExecution x;
    ASSERT_EQ(server->ParseStatements(session, select, d), ovak::VE_OK);
    ASSERT_EQ(server->ExecuteStatement(session, 0, {}, ovak::VString(), -1, -1, false, false, nullptr, x), ovak::VE_OK);
    ASSERT_EQ(x.fRowCount, kClients * kClients);
    int32_t differ = 0;
    std::string first;
    for (int32_t r = 0; r < x.fRowCount; ++r)
        for (int32_t col = 0; col < 7; ++col) {
            ovak::VValueSingle* raw = nullptr;
            ASSERT_EQ(server->GetValue(session, 0, r, col, raw), ovak::VE_OK);
            std::unique_ptr<ovak::VValueSingle> want(raw);
            const ovak::VValueSingle* got = result->GetValue(r, col);
            ovak::VString wantText, gotText;
            if (want)
                want->GetString(wantText);
            if (got != nullptr)
                got->GetString(gotText);
            const bool same = (got == nullptr) == !want &&
                              (!want || (got->GetValueKind() == want->GetValueKind() && gotText == wantText &&
                                         (want->GetValueKind() != ovak::VK_REAL || got->GetReal() == want->GetReal())));
            if (!same && differ++ == 0)
                first = std::to_string(r) + "," + std::to_string(col) + ": " + gotText.ToStdString() + " for " +
                        wantText.ToStdString();
        }
    EXPECT_EQ(differ, 0) << first;
    server->CloseSession(session);
}

// A SELECT sent again answers with its columns' names every time: also
// when its first run ran nothing (an empty array) and the names came only
// with a later one, and a statement of other text in between.
TEST_F(SQLServiceTest, AStatementSentAgainKeepsItsColumnNames)
{
    ASSERT_EQ(fService.Start(Plain()), ovak::VE_OK);
    ovak::VError err = 0;
    auto c = Connect(ovak::VString("Alice"), ovak::VString("secret"), err);
    ASSERT_TRUE(c) << std::hex << err;
    std::unique_ptr<VSQL8ZResultSet> result;
    ovak::VString text;
    ASSERT_EQ(
        c->Execute(ovak::VString("INSERT INTO Clients (Name, Code, Amount) VALUES ('ann', 1, 0.5), ('bob', 2, 1)"), {},
                   result, text),
        ovak::VE_OK)
        << text.ToStdString();
    const ovak::VString select("SELECT Name AS Who, Amount FROM Clients WHERE Code = :c");
    auto names = [&]() {
        std::string all;
        for (int32_t i = 0; i < result->GetColumnCount(); ++i)
            all += result->GetColumnName(i).ToStdString() + ";";
        return all;
    };
    std::vector<Parameter> empty(1);
    ASSERT_EQ(CreateVArray(ovak::VK_LONG, 0, empty[0]), ovak::VE_OK);
    ASSERT_EQ(c->Execute(select, empty, result, text), ovak::VE_OK) << text.ToStdString();
    EXPECT_EQ(result->GetColumnCount(), 0);
    for (int32_t code : {1, 2, 3, -1, 2}) {
        SCOPED_TRACE(code);
        if (code < 0) {   // another statement between two runs
            ASSERT_EQ(c->Execute(ovak::VString("SELECT Code FROM Clients"), {}, result, text), ovak::VE_OK);
            EXPECT_EQ(names(), "Code;");
            continue;
        }
        std::vector<Parameter> p(1);
        p[0].fValue = std::make_unique<ovak::VLong>(code);
        ASSERT_EQ(c->Execute(select, p, result, text), ovak::VE_OK) << text.ToStdString();
        EXPECT_EQ(names(), "Who;Amount;");
        ASSERT_EQ(result->GetRowCount(), code <= 2 ? 1 : 0);
        if (code <= 2) {
            EXPECT_EQ(result->GetValue(0, 1)->GetReal(), code * 0.5);
        }
    }
}

// A column another connection adds shows in the star of a connection
// already open, whether it sends the statement it sent last or another.
TEST_F(SQLServiceTest, AnOpenConnectionSeesTheColumnsAnotherOneAdded)
{
    ASSERT_EQ(fService.Start(Plain()), ovak::VE_OK);
    ovak::VError err = 0;
    auto open = Connect(ovak::VString("Alice"), ovak::VString("secret"), err);
    ASSERT_TRUE(open) << std::hex << err;
    auto other = Connect(ovak::VString("Alice"), ovak::VString("secret"), err);
    ASSERT_TRUE(other) << std::hex << err;
    std::unique_ptr<VSQL8ZResultSet> result;
    ovak::VString text;
    const ovak::VString star("SELECT * FROM Clients");
    const ovak::VString starWhere("SELECT * FROM Clients WHERE Code > 0");
    ASSERT_EQ(open->Execute(star, {}, result, text), ovak::VE_OK) << text.ToStdString();
    const int32_t before = result->GetColumnCount();
    ASSERT_EQ(open->Execute(starWhere, {}, result, text), ovak::VE_OK) << text.ToStdString();
    ASSERT_EQ(open->Execute(star, {}, result, text), ovak::VE_OK) << text.ToStdString();

    ASSERT_EQ(other->Execute(ovak::VString("ALTER TABLE Clients ADD Extra INT"), {}, result, text), ovak::VE_OK)
        << text.ToStdString();
    for (const ovak::VString& statement : {star, starWhere, star}) {
        SCOPED_TRACE(statement.ToStdString());
        ASSERT_EQ(open->Execute(statement, {}, result, text), ovak::VE_OK) << text.ToStdString();
        EXPECT_EQ(result->GetColumnCount(), before + 1);
    }
    auto fresh = Connect(ovak::VString("Alice"), ovak::VString("secret"), err);
    ASSERT_TRUE(fresh) << std::hex << err;
    ASSERT_EQ(fresh->Execute(star, {}, result, text), ovak::VE_OK) << text.ToStdString();
    EXPECT_EQ(result->GetColumnCount(), before + 1);
}

// An INSERT taking the rows of a SELECT star gets the table's fields, never
// the engine's own columns the star brings along, and counts the columns of
// the structure of now, after another connection added one.
TEST_F(SQLServiceTest, AnInsertOfSelectedRowsTakesTheFieldsOfNow)
{
    ASSERT_EQ(fService.Start(Plain()), ovak::VE_OK);
    ovak::VError err = 0;
    auto open = Connect(ovak::VString("Alice"), ovak::VString("secret"), err);
    ASSERT_TRUE(open) << std::hex << err;
    auto other = Connect(ovak::VString("Alice"), ovak::VString("secret"), err);
    ASSERT_TRUE(other) << std::hex << err;
    std::unique_ptr<VSQL8ZResultSet> result;
    ovak::VString text;
    ASSERT_EQ(open->Execute(ovak::VString("INSERT INTO Clients (Name, Code, Amount) VALUES ('Ann', 7, 2.5)"), {},
                            result, text),
              ovak::VE_OK)
        << text.ToStdString();
    ASSERT_EQ(open->Execute(ovak::VString("CREATE TABLE Archive (Name VARCHAR(40), Code INT, Amount REAL)"), {}, result,
                            text),
              ovak::VE_OK)
        << text.ToStdString();
    const ovak::VString copy("INSERT INTO Archive SELECT * FROM Clients WHERE Code = 7");
    const ovak::VString count("SELECT COUNT(*) FROM Archive WHERE Name = 'Ann' AND Code = 7 AND Amount = 2.5");
    ASSERT_EQ(open->Execute(copy, {}, result, text), ovak::VE_OK) << text.ToStdString();
    ASSERT_EQ(open->Execute(count, {}, result, text), ovak::VE_OK) << text.ToStdString();
    EXPECT_EQ(result->GetValue(0, 0)->GetLong(), 1);
    for (const char* alter : {"ALTER TABLE Clients ADD Extra INT", "ALTER TABLE Archive ADD Extra INT"})
        ASSERT_EQ(other->Execute(ovak::VString(alter), {}, result, text), ovak::VE_OK) << text.ToStdString();
    ASSERT_EQ(open->Execute(copy, {}, result, text), ovak::VE_OK) << text.ToStdString();
    ASSERT_EQ(open->Execute(count, {}, result, text), ovak::VE_OK) << text.ToStdString();
    EXPECT_EQ(result->GetValue(0, 0)->GetLong(), 2);
    // A SELECT of another width is refused, and nothing is added.
    EXPECT_NE(open->Execute(ovak::VString("INSERT INTO Archive SELECT Name FROM Clients"), {}, result, text),
              ovak::VE_OK);
    ASSERT_EQ(open->Execute(ovak::VString("SELECT COUNT(*) FROM Archive"), {}, result, text), ovak::VE_OK);
    EXPECT_EQ(result->GetValue(0, 0)->GetLong(), 2);
}

TEST_F(SQLServiceTest, LoginsAreChecked)
{
    ASSERT_EQ(fService.Start(Plain()), ovak::VE_OK);
    const ovak::VUUID stranger;
    ovak::VUUID other;
    ASSERT_TRUE(other.FromHexString(ovak::VString("FFEEDDCCBBAA99887766554433221100")));
    struct Case {
        const char* fUser;
        const char* fPassword;
        bool fLocal;
        const ovak::VUUID* fServerUser;
        bool fAccepted;
    } cases[] = {
        {"Alice", "secret", false, nullptr, true},
        {"Alice", "wrong", false, nullptr, false},
        {"Mallory", "", false, nullptr, false},
        // The road of a remote client to its own server: refused as a plain
        // network login even though the users would take it.
        {"Administrator", "", false, nullptr, false},
        {"Administrator", "", true, &stranger, false},
        {"Administrator", "", true, &other, false},
        {"Administrator", "", true, &fLiveUser, true},
    };
    for (const Case& k : cases) {
        ovak::VError err = 0;
        auto c = Connect(ovak::VString(k.fUser), ovak::VString(k.fPassword), err, k.fLocal, k.fServerUser);
        EXPECT_EQ(bool(c), k.fAccepted) << k.fUser << "/" << k.fPassword << " local " << k.fLocal;
        if (!k.fAccepted) {
            EXPECT_EQ(err, MakeSQCOError(SQCO_ERR_LOGIN)) << k.fUser;
        }
    }
}

TEST_F(SQLServiceTest, TLSIsSpokenToOpensslAndTheClient)
{
    nettest::TempFolder folder;
    ASSERT_TRUE(nettest::MakeTestCertificate(folder.fPath));
    VSQLServiceSettings s = Plain();
    s.fSSL = true;
    s.fCertificatePath = (folder.fPath / "cert.pem").string();
    s.fKeyPath = (folder.fPath / "key.pem").string();
    ASSERT_EQ(fService.Start(s), ovak::VE_OK);
    const std::string port = std::to_string(fService.GetPort());
    auto handshake = nettest::Run({"openssl", "s_client", "-connect", "127.0.0.1:" + port, "-CAfile",
                                   (folder.fPath / "cert.pem").string(), "-verify_return_error"},
                                  "");
    EXPECT_EQ(handshake.fExit, 0) << handshake.fErr;
    EXPECT_NE(handshake.fOut.find("Verify return code: 0 (ok)"), std::string::npos) << handshake.fOut;

    ::setenv("SSL_CERT_FILE", (folder.fPath / "cert.pem").c_str(), 1);
    auto select = Client({"Alice", "secret", "SELECT COUNT(*) FROM Clients"}, true);
    ::unsetenv("SSL_CERT_FILE");
    EXPECT_EQ(select.fExit, 0) << select.fOut << select.fErr;
    EXPECT_NE(select.fOut.find("ROW\t0"), std::string::npos) << select.fOut;
    // Without the certificate trusted the client refuses the server.
    auto untrusted = Client({"Alice", "secret", "SELECT 1"}, true);
    EXPECT_EQ(untrusted.fExit, 1);
    EXPECT_NE(untrusted.fOut.find("ERR SQCO 2"), std::string::npos) << untrusted.fOut;
    // A plain client gets no answer it can read.
    auto plain = Client({"Alice", "secret", "SELECT 1"}, false);
    EXPECT_EQ(plain.fExit, 1);
}

std::string Frame(EFrame inType, const std::string& inPayload, uint32_t inClaimed)
{
    char header[5];
    EncodeHeader(inClaimed, inType, header);
    return std::string(header, 5) + inPayload;
}

std::string LoginFrame()
{
    Writer w;
    w.U8(kProtocolVersion);
    w.Text(std::string("Alice"));
    w.Text(std::string("secret"));
    w.U8(0);
    w.Text(std::string());
    return Frame(EFrame::kLogin, w.Data(), uint32_t(w.Data().size()));
}

TEST_F(SQLServiceTest, OversizedAndStrayFramesEndTheConnection)
{
    VSQLServiceSettings s = Plain();
    s.fFrameCap = 4096;
    ASSERT_EQ(fService.Start(s), ovak::VE_OK);
    const int port = fService.GetPort();
    bool closed = false;
    // A frame that claims more than the cap: refused before its body is read.
    std::string answer = nettest::RawExchange(port, LoginFrame() + Frame(EFrame::kExecute, "", 5000), 10000, &closed);
    ASSERT_GE(answer.size(), 10u);
    EXPECT_EQ(answer[4], char(EFrame::kAccepted));
    EXPECT_EQ(answer[9], char(EFrame::kError));
    Reader r(answer.data() + 10, answer.size() - 10);
    uint64_t code = 0;
    ASSERT_TRUE(r.U64(code));
    EXPECT_EQ(code, MakeSQCOError(SQCO_ERR_FRAME_TOO_LONG));
    EXPECT_TRUE(closed);
    // A login that claims a huge body, bytes that are not a login, and an
    // execution whose parameter count runs past its bytes.
    closed = false;
    EXPECT_EQ(nettest::RawExchange(port, Frame(EFrame::kLogin, "", 0x7fffffff), 10000, &closed), "");
    EXPECT_TRUE(closed);
    closed = false;
    EXPECT_EQ(nettest::RawExchange(port, "GET / HTTP/1.0\r\n\r\n", 10000, &closed), "");
    EXPECT_TRUE(closed);
    Writer x;
    x.Text(std::string("SELECT 1"));
    x.U32(1000000);
    closed = false;
    answer = nettest::RawExchange(port, LoginFrame() + Frame(EFrame::kExecute, x.Data(), uint32_t(x.Data().size())),
                                  10000, &closed);
    ASSERT_GE(answer.size(), 10u);
    EXPECT_EQ(answer[9], char(EFrame::kError));
    EXPECT_TRUE(closed);
}

// A password never crosses a plain connection: the client sends none, and
// the service takes none from a client that would; the local road carries
// no password and stays open.
TEST_F(SQLServiceTest, LoginsInTheClearAreRefusedAtBothEnds)
{
    ASSERT_EQ(fService.Start(Plain()), ovak::VE_OK);
    SetRequireTLSForLogin(true);
    ovak::VError err = 0;
    EXPECT_FALSE(Connect(ovak::VString("Alice"), ovak::VString("secret"), err));
    EXPECT_EQ(err, MakeSQCOError(SQCO_ERR_TLS));
    bool closed = false;
    const std::string answer = nettest::RawExchange(fService.GetPort(), LoginFrame(), 10000, &closed);
    ASSERT_GE(answer.size(), 5u);
    EXPECT_EQ(answer[4], char(EFrame::kError));
    Reader r(answer.data() + 5, answer.size() - 5);
    uint64_t code = 0;
    ASSERT_TRUE(r.U64(code));
    EXPECT_EQ(code, MakeSQCOError(SQCO_ERR_LOGIN));
    EXPECT_TRUE(closed);
    EXPECT_EQ(fLoginChecks.load(), 0) << "no password reached the users";
    EXPECT_TRUE(Connect(ovak::VString("Administrator"), ovak::VString(), err, true, &fLiveUser)) << err;
}

// Stopping the service ends it for every client: a plain user is answered
// with a refusal and the service keeps serving; the Administrator stops it.
TEST_F(SQLServiceTest, OnlyTheAdministratorStopsTheService)
{
    ASSERT_EQ(fService.Start(Plain()), ovak::VE_OK);
    ovak::VError err = 0;
    auto alice = Connect(ovak::VString("Alice"), ovak::VString("secret"), err);
    ASSERT_TRUE(alice) << err;
    EXPECT_EQ(alice->StopSQLServer(), MakeSQCOError(SQCO_ERR_NOT_ALLOWED));
    EXPECT_EQ(fStops.load(), 0);
    std::unique_ptr<VSQL8ZResultSet> result;
    ovak::VString text;
    EXPECT_EQ(alice->Execute(ovak::VString("SELECT 1"), {}, result, text), ovak::VE_OK);
    auto admin = Connect(ovak::VString("Administrator"), ovak::VString("any"), err);
    ASSERT_TRUE(admin) << err;
    EXPECT_EQ(admin->StopSQLServer(), ovak::VE_OK);
    EXPECT_EQ(fStops.load(), 1);
}

// A stop request is empty: one with bytes after it (random ones, as a
// stranger's frame would carry) is refused as malformed, over a raw socket,
// and stops nothing; the service still serves and an empty stop of the
// Administrator's stops it. Neither a stop before the login nor one of a
// plain user stops it.
TEST_F(SQLServiceTest, AMalformedStopFrameIsRefusedAndStopsNothing)
{
    ASSERT_EQ(fService.Start(Plain()), ovak::VE_OK);
    const int port = fService.GetPort();
    auto login = [](const char* inUser, const char* inPassword) {
        Writer w;
        w.U8(kProtocolVersion);
        w.Text(std::string(inUser));
        w.Text(std::string(inPassword));
        w.U8(0);
        w.Text(std::string());
        return Frame(EFrame::kLogin, w.Data(), uint32_t(w.Data().size()));
    };
    std::string junk(261, '\0');
    uint32_t seed = 0x9E3779B9u;
    for (char& c : junk) {
        seed = seed * 1664525u + 1013904223u;
        c = char(seed >> 24);
    }
    // The code of the answer after the login's acceptance.
    auto codeAfterLogin = [](const std::string& inAnswer, EFrame& outType) -> uint64_t {
        outType = EFrame::kQuit;
        if (inAnswer.size() < 10 || inAnswer[4] != char(EFrame::kAccepted))
            return 0;
        outType = EFrame(inAnswer[9]);
        Reader r(inAnswer.data() + 10, inAnswer.size() - 10);
        uint64_t code = 0;
        return r.U64(code) ? code : 0;
    };
    struct Case {
        const char* fWhat;
        std::string fBytes;
        EFrame fType;   // of the answer after the acceptance
        uint64_t fCode;
    } cases[] = {
        {"a stop with 261 random bytes", login("Administrator", "any") + Frame(EFrame::kStopServer, junk, 261),
         EFrame::kError, MakeSQCOError(SQCO_ERR_MALFORMED)},
        {"a stop with one byte", login("Administrator", "any") + Frame(EFrame::kStopServer, "x", 1), EFrame::kError,
         MakeSQCOError(SQCO_ERR_MALFORMED)},
        {"a start with bytes", login("Administrator", "any") + Frame(EFrame::kStartServer, junk, 261), EFrame::kError,
         MakeSQCOError(SQCO_ERR_MALFORMED)},
        {"a plain user's stop",
         login("Alice", "secret") + Frame(EFrame::kStopServer, "", 0) + Frame(EFrame::kQuit, "", 0), EFrame::kDone,
         MakeSQCOError(SQCO_ERR_NOT_ALLOWED)},
    };
    for (const Case& c : cases) {
        bool closed = false;
        EFrame type;
        const std::string answer = nettest::RawExchange(port, c.fBytes, 10000, &closed);
        EXPECT_EQ(codeAfterLogin(answer, type), c.fCode) << c.fWhat;
        EXPECT_EQ(type, c.fType) << c.fWhat;
        EXPECT_EQ(fStops.load(), 0) << c.fWhat;
    }
    // A stop frame in place of the login: the connection ends unanswered.
    bool closed = false;
    EXPECT_EQ(nettest::RawExchange(port, Frame(EFrame::kStopServer, junk, 261), 10000, &closed), "");
    EXPECT_TRUE(closed);
    EXPECT_EQ(fStops.load(), 0);
    ovak::VError err = 0;
    auto alice = Connect(ovak::VString("Alice"), ovak::VString("secret"), err);
    ASSERT_TRUE(alice) << err;
    std::unique_ptr<VSQL8ZResultSet> result;
    ovak::VString text;
    EXPECT_EQ(alice->Execute(ovak::VString("SELECT 1"), {}, result, text), ovak::VE_OK) << "still serving";
    EFrame type;
    EXPECT_EQ(codeAfterLogin(nettest::RawExchange(port,
                                                  login("Administrator", "any") + Frame(EFrame::kStopServer, "", 0) +
                                                      Frame(EFrame::kQuit, "", 0),
                                                  10000, &closed),
                             type),
              uint64_t(ovak::VE_OK));
    EXPECT_EQ(type, EFrame::kDone);
    EXPECT_EQ(fStops.load(), 1);
}

TEST_F(SQLServiceTest, AStoppedServiceClosesItsPort)
{
    ASSERT_EQ(fService.Start(Plain()), ovak::VE_OK);
    const int port = fService.GetPort();
    ovak::VError err = 0;
    auto c = Connect(ovak::VString("Alice"), ovak::VString("secret"), err);
    ASSERT_TRUE(c);
    fService.Stop();
    EXPECT_FALSE(fService.IsRunning());
    // The open connection is ended and no new one is taken.
    std::unique_ptr<VSQL8ZResultSet> result;
    ovak::VString text;
    EXPECT_NE(c->Execute(ovak::VString("SELECT 1"), {}, result, text), ovak::VE_OK);
    ovak::VTCPEndPoint e(nullptr);
    std::string why;
    EXPECT_FALSE(e.Connect("127.0.0.1", port, 5000, why));
}

// A raw login frame over plain TCP: the type of the answer's frame and the
// code of an error answer.
struct RawLoginAnswer {
    EFrame fType = EFrame::kQuit;
    uint64_t fCode = 0;
};
RawLoginAnswer RawLogin(int inPort, const char* inUser, const char* inPassword)
{
    RawLoginAnswer answer;
    ovak::VTCPEndPoint e(nullptr);
    std::string why;
    if (!e.Connect("127.0.0.1", inPort, 5000, why))
        return answer;
    Writer w;
    w.U8(kProtocolVersion);
    w.Text(ovak::VString(inUser));
    w.Text(ovak::VString(inPassword));
    w.U8(0);
    w.Text(ovak::VString());
    std::string reply;
    if (WriteFrame(e, EFrame::kLogin, w.Data(), 5000) != ovak::VE_OK ||
        ReadFrame(e, answer.fType, reply, kDefaultFrameCap, 30000) != ovak::VE_OK)
        return answer;
    Reader r(reply);
    if (answer.fType == EFrame::kError)
        (void)r.U64(answer.fCode);
    return answer;
}

// Six hundred connections that never send a frame: a login still comes in
// at once, the service holds no more of them than an address's share, and
// they are closed at the login deadline.
TEST_F(SQLServiceTest, IdleConnectionsNeitherFillTheServiceNorDelayALogin)
{
    VSQLServiceSettings s = Plain();
    s.fLoginTimeoutMs = 1000;
    ASSERT_EQ(fService.Start(s), ovak::VE_OK);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(fService.GetPort()));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::vector<int> idle;
    for (int i = 0; i < 600; ++i) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << i;
        idle.push_back(fd);
    }
    const auto started = std::chrono::steady_clock::now();
    ovak::VError err = 0;
    auto honest = Connect(ovak::VString("Alice"), ovak::VString("secret"), err);
    EXPECT_TRUE(honest) << err;
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1));
    EXPECT_LE(fService.CountConnectionsWithoutLogin(), s.fPreLoginPerAddress);
    // Each idle one reads the end: closed for a newcomer or at its deadline.
    int closed = 0;
    for (int fd : idle) {
        const timeval wait{10, 0};
        (void)::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        char byte = 0;
        if (::recv(fd, &byte, 1, 0) == 0)
            ++closed;
        ::close(fd);
    }
    EXPECT_EQ(closed, 600);
    // The honest one is past its login: it stays.
    if (honest) {
        std::unique_ptr<VSQL8ZResultSet> result;
        ovak::VString text;
        EXPECT_EQ(honest->Execute(ovak::VString("SELECT 1"), {}, result, text), ovak::VE_OK) << text.ToStdString();
    }
}

// A clock of the failed-login schedule twenty times as fast as the real
// one: its 10 s wait takes half a second.
uint32_t FastSQLTempoTicks()
{
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch());
    return uint32_t(uint64_t(ms.count()) * 60 * 20 / 1000);
}
void FastSQLTempoYield() { std::this_thread::sleep_for(std::chrono::milliseconds(5)); }

// A burst of wrong passwords: every third waits the schedule's wait, each
// is logged with the peer's address, and the right password still logs in.
TEST_F(SQLServiceTest, WrongPasswordsAreSlowedAndLoggedWithTheAddress)
{
    static ovak::VRefPtr<ovak::VLogger> sLogger;
    static ovak::VRefPtr<ovak::VCaptureLogOutput> sOutput;
    sLogger = ovak::AdoptRef(new ovak::VLogger());
    sOutput = ovak::AdoptRef(new ovak::VCaptureLogOutput());
    sLogger->AddOutput(sOutput.Get());
    ovak::SetApplicationLoggerGetter([]() -> ovak::ILogger* { return sLogger.Get(); });
    ovak::VLoginTempo::SetClockAndYield(&FastSQLTempoTicks, &FastSQLTempoYield);
    ASSERT_EQ(fService.Start(Plain()), ovak::VE_OK);
    const auto started = std::chrono::steady_clock::now();
    for (int i = 0; i < 6; ++i) {
        ovak::VError err = 0;
        EXPECT_FALSE(Connect(ovak::VString("Alice"), ovak::VString("wrong"), err));
        EXPECT_EQ(err, MakeSQCOError(SQCO_ERR_LOGIN));
    }
    // Two waits of 600 fast ticks (500 ms each).
    EXPECT_GE(std::chrono::steady_clock::now() - started,
              std::chrono::milliseconds(2 * ovak::VLoginTempo::kWaitTicks * 1000 / 60 / 20));
    size_t logged = 0;
    for (const ovak::VLogEntry& entry : sOutput->GetEntries())
        if (entry.fMessage.ToStdString() == "SQL service: login refused for user \"Alice\" from 127.0.0.1")
            ++logged;
    EXPECT_EQ(logged, 6u);
    ovak::VError err = 0;
    EXPECT_TRUE(Connect(ovak::VString("Alice"), ovak::VString("secret"), err)) << err;
    ovak::VLoginTempo::SetClockAndYield(nullptr, nullptr);
    ovak::SetApplicationLoggerGetter(nullptr);
}

// A database without passwords: its logins carry no secret, so they need
// no TLS and every name is let in; with passwords the clear login is
// refused as before.
TEST_F(SQLServiceTest, ADatabaseWithoutPasswordsTakesItsLoginsInTheClear)
{
    bool freeAccess = true;
    VSQLServiceHost host;
    ovak::CDB8ZBase* base = fBase.Get();
    host.fRetainBase = [base]() {
        base->Retain();
        return base;
    };
    host.fIsFreeAccess = [&freeAccess] { return freeAccess; };
    host.fCheckLogin = [&freeAccess](const ovak::VString&, const ovak::VString&, uint32_t& outID) {
        outID = 1;
        return freeAccess;
    };
    fService.SetHost(host);
    SetRequireTLSForLogin(true);
    ASSERT_EQ(fService.Start(Plain()), ovak::VE_OK);
    for (const char* name : {"Designer", "Administrator", ""}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(RawLogin(fService.GetPort(), name, "").fType, EFrame::kAccepted);
    }
    freeAccess = false;
    const RawLoginAnswer refused = RawLogin(fService.GetPort(), "Designer", "");
    EXPECT_EQ(refused.fType, EFrame::kError);
    EXPECT_EQ(refused.fCode, MakeSQCOError(SQCO_ERR_LOGIN));
}

}   // namespace
}   // namespace datatest
