// Replication statements on a login to another server: a scripted peer on
// 127.0.0.1 (a port the system picks) speaks the service's protocol and
// writes the raw stream of a replication, the connector reads it. Records
// from the peer fill arrays (through the replication result set) or are
// integrated into a table; a synchronisation sends the table's changes and
// needs the peer's "Replicate B OK", failing otherwise with SQLS 1847 and
// rolling back the automatic transaction. The replication result set is
// also read on its own from memory streams.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "../../Sources/CoreRuntime/support/DataFixture.h"
#include "platform/core/VStream.h"
#include "platform/core/VValues.h"
#include "platform/engine/DB8Z.h"
#include "platform/engine/DB8ZSQLServer.h"
#include "platform/network/VTCPEndPoint.h"
#include "sql/VODBCCommands.h"
#include "sql/VSQLBlocks.h"
#include "sql/detail/VSQLLoginSession.h"
#include "sql/remote/detail/SQL8ZConnector.h"
#include "sql/remote/detail/SQLReplicationResultSet.h"
#include "sql/remote/detail/VSQLRemoteProtocol.h"

namespace datatest {
namespace {

using namespace sqlremote;
using ovak::VString;

const bool sReplicationInstalled = [] {
    sql_InstallCommands();
    sql_InstallODBCCommands();
    return true;
}();

constexpr int32_t kWait = 10000;

// Little-endian bytes of a stream written by a callback.
std::string Bytes(const std::function<void(ovak::VStream&)>& inWrite)
{
    ovak::VPtrStream s;
    s.SetLittleEndian();
    EXPECT_EQ(s.OpenWriting(), ovak::VE_OK);
    inWrite(s);
    EXPECT_EQ(s.GetLastError(), ovak::VE_OK);
    return std::string(static_cast<const char*>(s.GetDataPtr()), s.GetDataSize());
}

void Record(ovak::VStream& ioStream, uint8_t inAction, int64_t inStamp, std::vector<const ovak::VValueSingle*> inValues)
{
    ASSERT_EQ(ovak::CDB8ZTable::WriteReplicationRecord(ioStream, inAction, inStamp, 0, inValues), ovak::VE_OK);
}

// The engine's change form of new Clients records (fields Name and Code).
std::string NewClients(const std::vector<std::pair<std::u16string, int64_t>>& inRows)
{
    return Bytes([&](ovak::VStream& s) {
        (void)s.PutLong(0x38525350);
        (void)s.PutLong8(1);
        (void)s.PutWord(2);
        (void)s.PutLong8(int64_t(inRows.size()));
        for (const auto& [name, code] : inRows) {
            (void)s.PutByte(1);
            (void)s.PutLong8(0);
            (void)s.PutLong8(0);
            (void)s.PutByte(3);
            (void)s.PutLong(int32_t(name.size() * 2));
            (void)s.PutData(name.data(), name.size() * 2);
            (void)s.PutByte(1);
            (void)s.PutLong8(code);
        }
    });
}

// The peer's side of one connection: reads what the client writes on the
// raw stream, writes frames.
class PeerLink {
public:
    explicit PeerLink(ovak::VTCPEndPoint& inEndPoint) : fEndPoint(inEndPoint) {}
    void Send(EFrame inType, const std::string& inPayload)
    {
        EXPECT_EQ(WriteFrame(fEndPoint, inType, inPayload, kWait), ovak::VE_OK);
    }
    // A frame the client may already have hung up before: it closes its
    // connection as soon as an earlier frame is refused.
    void SendUnlessClosed(EFrame inType, const std::string& inPayload)
    {
        (void)WriteFrame(fEndPoint, inType, inPayload, kWait);
    }
    void Stream(const std::string& inBytes) { Send(EFrame::kStreamData, inBytes); }
    // A result of one column named inColumn and one row holding inValue,
    // followed by the raw stream.
    void Result(const std::string& inColumn, int64_t inValue)
    {
        Writer h;
        h.U32(0);
        h.U32(1);
        h.Text(inColumn);
        h.U8(ovak::VK_LONG8);
        Send(EFrame::kResultHeader, h.Data());
        Writer rows;
        rows.U32(1);
        ovak::VLong8 v(inValue);
        rows.Value(&v);
        Send(EFrame::kRows, rows.Data());
        Writer end;
        end.U8(1);
        Send(EFrame::kResultEnd, end.Data());
    }
    // inCount bytes of the client's raw stream.
    bool Take(size_t inCount, std::string& outBytes)
    {
        while (fIn.size() < inCount) {
            EFrame type;
            std::string payload;
            if (ReadFrame(fEndPoint, type, payload, kDefaultFrameCap, kWait) != ovak::VE_OK ||
                type != EFrame::kStreamData)
                return false;
            fIn += payload;
        }
        outBytes = fIn.substr(0, inCount);
        fIn.erase(0, inCount);
        return true;
    }
    int64_t Long8()
    {
        std::string b;
        int64_t v = -1;
        if (Take(8, b))
            std::memcpy(&v, b.data(), 8);
        return v;
    }
    std::string Text()
    {
        std::string b;
        int32_t n = 0;
        if (!Take(4, b))
            return "<none>";
        std::memcpy(&n, b.data(), 4);
        if (n < 0 || n > 1000 || !Take(size_t(n) * 2, b))
            return "<bad>";
        std::string out;
        for (int32_t i = 0; i < n; ++i)
            out += b[size_t(i) * 2];
        return out;
    }
    // Ends the peer's side and skips the client's until its end.
    void End()
    {
        Send(EFrame::kStreamEnd, std::string());
        for (;;) {
            EFrame type;
            std::string payload;
            if (ReadFrame(fEndPoint, type, payload, kDefaultFrameCap, kWait) != ovak::VE_OK ||
                type == EFrame::kStreamEnd)
                return;
        }
    }

private:
    ovak::VTCPEndPoint& fEndPoint;
    std::string fIn;
};

// A server that accepts logins and answers each statement with a script.
class ScriptedPeer {
public:
    using Script = std::function<void(PeerLink&, const std::string& inStatement)>;
    explicit ScriptedPeer(Script inScript) : fScript(std::move(inScript))
    {
        fListen = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof(a);
        if (fListen < 0 || ::bind(fListen, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0 ||
            ::listen(fListen, 4) != 0 || ::getsockname(fListen, reinterpret_cast<sockaddr*>(&a), &len) != 0)
            return;
        fPort = ntohs(a.sin_port);
        fThread = std::thread([this] { Serve(); });
    }
    ~ScriptedPeer()
    {
        fStop = true;
        ::shutdown(fListen, SHUT_RDWR);
        if (const int fd = fConnection.load(); fd >= 0)
            ::shutdown(fd, SHUT_RDWR);
        ::close(fListen);
        if (fThread.joinable())
            fThread.join();
    }
    int Port() const { return fPort; }

private:
    void Serve()
    {
        while (!fStop) {
            const int fd = ::accept(fListen, nullptr, nullptr);
            if (fd < 0)
                return;
            fConnection = fd;
            ovak::VTCPEndPoint ep(fd, nullptr);
            PeerLink link(ep);
            for (;;) {
                EFrame type;
                std::string payload;
                if (ReadFrame(ep, type, payload, kDefaultFrameCap, 30000) != ovak::VE_OK || type == EFrame::kQuit)
                    break;
                if (type == EFrame::kLogin) {
                    link.Send(EFrame::kAccepted, std::string());
                } else if (type == EFrame::kExecute) {
                    Reader r(payload);
                    std::string text;
                    (void)r.Text(text);
                    fScript(link, text);
                }
            }
            ep.Close();
        }
    }
    Script fScript;
    int fListen = -1;
    int fPort = 0;
    std::atomic<bool> fStop{false};
    std::atomic<int> fConnection{-1};
    std::thread fThread;
};

class ReplicationTest : public DataFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(sReplicationInstalled);
        DataFixture::SetUp();
        fHarness->AddMethod("catch", "<>errors:=<>errors+1\n<>code:=Error");
        ASSERT_EQ(fHarness->Run("<>errors:=0"), 0);
        fHarness->Context().SetOnErrorMethod(VString("catch"));
        AddClient("r1", 1, 1);
        AddClient("r2", 2, 2);
        fSettings = sql_GetSQLServer()->GetSettings();
        // The scripted peers speak plain TCP.
        sqlremote::SetRequireTLSForLogin(false);
    }
    void TearDown() override
    {
        if (fHarness)
            (void)fHarness->Run("External sql logout");
        sqlremote::SetRequireTLSForLogin(true);
        sql_GetSQLServer()->SetSettings(fSettings);
        DataFixture::TearDown();
    }
    void AutoCommit(bool inOn)
    {
        ovak::SQLSSettings s = fSettings;
        s.fAutoCommit = inOn;
        sql_GetSQLServer()->SetSettings(s);
    }
    std::string Login(const ScriptedPeer& inPeer)
    {
        return "External sql login(\"ip:127.0.0.1:" + std::to_string(inPeer.Port()) + "\";\"Alice\";\"pw\")\n";
    }
    std::string LastDescription()
    {
        const auto& errors = fHarness->Context().GetLastErrors();
        ovak::VString d;
        if (!errors.empty())
            (void)errors.back()->GetString("action_description", d);
        return d.ToStdString();
    }
    int32_t Clients()
    {
        ovak::VError err = ovak::VE_OK;
        ovak::VRefPtr<ovak::CDB8ZTable> t(fBase->RetainTable(kClients), false);
        ovak::VRefPtr<ovak::CDB8ZBaseContext> c(fBase->NewContext(), false);
        return t->CountRecords(c.Get(), err);
    }
    std::string AllErrorTexts()
    {
        std::string all;
        for (const auto& e : fHarness->Context().GetLastErrors()) {
            ovak::VString t;
            e->GetErrorDescription(t);
            all += t.ToStdString() + " " + std::to_string(uint64_t(e->GetNumber())) + "|";
        }
        return all;
    }
    bool HasSQLSError(uint32_t inNumber)
    {
        for (const auto& e : fHarness->Context().GetLastErrors())
            if (e->GetNumber() == ovak::MakeSQLSError(inNumber) || uint64_t(e->GetNumber()) == inNumber)
                return true;
        return false;
    }

    ovak::SQLSSettings fSettings;
};

}   // namespace

// Records from the peer fill the statement's INTO arrays: two records and a
// deletion (its key at the first column); the stamps go to the variables
// the statement names, and none to those it does not.
TEST_F(ReplicationTest, ReplicatedRecordsFillTheIntoArraysAndTheStamps)
{
    std::mutex m;
    std::vector<std::string> statements;
    ScriptedPeer peer([&](PeerLink& ioLink, const std::string& inStatement) {
        {
            std::lock_guard<std::mutex> g(m);
            statements.push_back(inStatement);
        }
        ioLink.Result("cc", 42);
        const ovak::VString x("x"), y("y"), z("z");
        const ovak::VLong8 one(1), two(2);
        ioLink.Stream(Bytes([&](ovak::VStream& s) {
            (void)s.PutByte(0);
            (void)s.PutLong8(8);
            (void)s.PutLong(1);   // one key position: the key's value 0
            (void)s.PutLong(0);
            (void)s.PutLong(3);   // rows
            Record(s, 1, 5, {&x, &one});
            Record(s, 1, 6, {&y, &two});
            Record(s, 2, 7, {&z});
            Record(s, 0, 0, {});
        }));
        ioLink.End();
    });
    ASSERT_GT(peer.Port(), 0);
    ASSERT_EQ(fHarness->Run(Login(peer) + "vRemote:=0\nvLocal:=0\n"
                                          "Declare text array(aName;0)\nDeclare longint array(aCode;0)\n"
                                          "External sql execute(\"REPLICATE Name, Code FROM Clients FOR REMOTE STAMP "
                                          ":vRemote, LOCAL STAMP :vLocal INTO :aName, :aCode\")\nvOK:=OK\n"
                                          "vN:=Array length(aName)\nvX:=aName{1}\nvZ:=aName{3}\n"
                                          "vTwo:=aCode{2}\nvNone:=aCode{3}\n"),
              0);
    EXPECT_EQ(fHarness->Real("<>errors"), 0) << LastDescription();
    EXPECT_EQ(fHarness->Real("vOK"), 1);
    ASSERT_EQ(fHarness->Real("vN"), 3);
    EXPECT_EQ(fHarness->Text("vX"), "x");
    EXPECT_EQ(fHarness->Text("vZ"), "z");
    EXPECT_EQ(fHarness->Real("vTwo"), 2);
    EXPECT_EQ(fHarness->Real("vNone"), 0);
    EXPECT_EQ(fHarness->Real("vRemote"), 42);
    EXPECT_EQ(fHarness->Real("vLocal"), 8);
    // No statement stays open: the next one runs.
    ASSERT_EQ(fHarness->Run("vRemote:=-5\nExternal sql execute(\"REPLICATE Name FROM Clients INTO :aName\")\n"
                            "vOK:=OK\n"),
              0);
    EXPECT_EQ(fHarness->Real("vOK"), 1) << LastDescription();
    EXPECT_EQ(fHarness->Real("vRemote"), -5);
    std::lock_guard<std::mutex> g(m);
    ASSERT_EQ(statements.size(), 2u);
    EXPECT_EQ(statements[1], "REPLICATE Name FROM Clients INTO :aName");
}

// A Begin SQL/End SQL block sent to the login's server runs a replication
// the same way: its records into the INTO arrays, its stamp variable set.
TEST_F(ReplicationTest, ABlockOnTheLoginsServerReplicatesToo)
{
    ScriptedPeer peer([&](PeerLink& ioLink, const std::string&) {
        ioLink.Result("c", 9);
        const ovak::VString w("w");
        ioLink.Stream(Bytes([&](ovak::VStream& s) {
            (void)s.PutByte(0);
            (void)s.PutLong8(4);
            (void)s.PutLong(0);
            (void)s.PutLong(1);
            Record(s, 1, 5, {&w});
            Record(s, 0, 0, {});
        }));
        ioLink.End();
    });
    ASSERT_EQ(fHarness->Run("External sql login(\"ip:127.0.0.1:" + std::to_string(peer.Port()) +
                            "\";\"Alice\";\"pw\";*)\nvLocal:=0\nDeclare text array(aName;0)\n"
                            "Begin SQL\nREPLICATE Name FROM Clients FOR LOCAL STAMP :vLocal INTO :aName;\nEnd SQL\n"
                            "vOK:=OK\nvN:=Array length(aName)\nvW:=aName{1}\n"),
              0);
    EXPECT_EQ(fHarness->Real("<>errors"), 0) << AllErrorTexts();
    EXPECT_EQ(fHarness->Real("vOK"), 1);
    EXPECT_EQ(fHarness->Real("vN"), 1);
    EXPECT_EQ(fHarness->Text("vW"), "w");
    EXPECT_EQ(fHarness->Real("vLocal"), 4);
}

// Scalar targets are refused before anything is sent.
TEST_F(ReplicationTest, ScalarTargetsAreRefused)
{
    std::atomic<int> executed{0};
    ScriptedPeer peer([&](PeerLink&, const std::string&) { ++executed; });
    ASSERT_EQ(fHarness->Run(Login(peer) + "External sql execute(\"REPLICATE Name FROM Clients INTO :vName\")\n"
                                          "vOK:=OK\n"),
              0);
    EXPECT_EQ(fHarness->Real("vOK"), 0);
    EXPECT_TRUE(HasSQLSError(1414)) << AllErrorTexts();
    EXPECT_EQ(executed.load(), 0);
}

// A synchronisation: the peer's records are integrated into the fields'
// table, the table's own changes since the peer's stamp go back; the peer
// must confirm with "Replicate B OK". A wrong answer fails with SQLS 1847:
// inside the automatic transaction nothing stays, without it the
// integrated records do.
TEST_F(ReplicationTest, ASynchronisationNeedsThePeersConfirmation)
{
    struct Case {
        const char* fAnswer;
        bool fAutoCommit;
        int32_t fAdded;   // records the exchange leaves
        double fRemote;   // the remote stamp variable
    } const kCases[] = {
        {"Replicate B OK", true, 2, 99},
        {"Replicate B refused", true, 0, 13},
        {"Replicate B refused", false, 2, 13},
    };
    int64_t code = 30;
    for (const Case& c : kCases) {
        code += 10;
        SCOPED_TRACE(std::string(c.fAnswer) + (c.fAutoCommit ? " with" : " without") + " the automatic transaction");
        AutoCommit(c.fAutoCommit);
        const int32_t before = Clients();
        std::string confirmation;
        int64_t askedFrom = -1, echoed = -1, blockSize = -1;
        uint8_t zero = 0xFF;
        std::string block;
        ScriptedPeer peer([&](PeerLink& ioLink, const std::string&) {
            ioLink.Result("cc", 77);
            const std::string records = NewClients({{u"n1", code + 1}, {u"n2", code + 2}});
            ioLink.Stream(Bytes([&](ovak::VStream& s) {
                (void)s.PutByte(0);
                (void)s.PutLong8(8);
                (void)s.PutLong8(int64_t(records.size()));
                (void)s.PutData(records.data(), records.size());
            }));
            confirmation = ioLink.Text();
            ioLink.Stream(Bytes([](ovak::VStream& s) { (void)s.PutLong8(1); }));
            std::string b;
            if (ioLink.Take(1, b))
                zero = uint8_t(b[0]);
            echoed = ioLink.Long8();
            blockSize = ioLink.Long8();
            if (blockSize > 0 && blockSize < 100000)
                (void)ioLink.Take(size_t(blockSize), block);
            askedFrom = 1;
            ioLink.Stream(Bytes([&](ovak::VStream& s) {
                (void)s.PutLong8(99);
                (void)s.PutString(VString(c.fAnswer));
                (void)s.PutLong8(13);
            }));
            ioLink.End();
        });
        ASSERT_EQ(fHarness->Run("<>errors:=0\n" + Login(peer) +
                                "vRemote:=0\nvLocal:=0\n"
                                "External sql execute(\"SYNCHRONIZE Clients FOR REMOTE STAMP :vRemote, LOCAL STAMP "
                                ":vLocal\";[Clients]Name;[Clients]Code)\nvOK:=OK\nExternal sql logout\n"),
                  0);
        EXPECT_EQ(confirmation, "Replicate A OK") << AllErrorTexts();
        EXPECT_EQ(zero, 0);
        EXPECT_EQ(echoed, askedFrom);
        ASSERT_GE(block.size(), 4u);
        uint32_t magic = 0;
        std::memcpy(&magic, block.data(), 4);
        EXPECT_EQ(magic, 0x38525350u);
        const bool ok = std::string(c.fAnswer) == "Replicate B OK";
        EXPECT_EQ(fHarness->Real("vOK"), ok ? 1 : 0);
        EXPECT_EQ(fHarness->Real("<>errors"), ok ? 0 : 1);
        EXPECT_EQ(HasSQLSError(1847), !ok);
        EXPECT_EQ(Clients(), before + c.fAdded);
        EXPECT_EQ(fHarness->Real("vRemote"), c.fRemote);
        // The peer's records were integrated in every case here, so the
        // local stamp moved past its first value.
        EXPECT_GE(fHarness->Real("vLocal"), 1);
    }
}

// A cut stream before the peer's records: the error is raised once, the
// session is not blocked.
TEST_F(ReplicationTest, AStreamThatEndsEarlyFailsTheStatementOnce)
{
    ScriptedPeer peer([&](PeerLink& ioLink, const std::string&) {
        ioLink.Result("cc", 1);
        ioLink.Stream(std::string(1, '\0'));   // the flag only
        ioLink.End();
    });
    ASSERT_EQ(fHarness->Run(Login(peer) +
                            "Declare text array(aName;0)\n"
                            "External sql execute(\"REPLICATE Name FROM Clients INTO :aName\")\nvOK:=OK\n"),
              0);
    EXPECT_EQ(fHarness->Real("vOK"), 0);
    EXPECT_EQ(fHarness->Real("<>errors"), 1);
    EXPECT_EQ(fHarness->Real("Array length(aName)"), 0);
}

// The result set over a memory stream: the column map, a deletion's key,
// a column out of range, a header in the other byte order, a cut header.
TEST_F(ReplicationTest, TheReplicationResultSetMapsColumnsAndKeys)
{
    ovak::VRefPtr<ovak::CDB8ZBaseContext> context(fBase->NewContext(), false);
    ovak::VRefPtr<ovak::CDB8ZTable> table(fBase->RetainTable(kClients), false);
    const ovak::VString a("a"), k("key");
    const ovak::VLong8 b(2), c3(3);
    for (bool swapped : {false, true}) {
        SCOPED_TRACE(swapped ? "other byte order" : "own byte order");
        ovak::VPtrStream s;
        s.SetNeedSwap(swapped);
        ASSERT_EQ(s.OpenWriting(), ovak::VE_OK);
        (void)s.PutLong(1);
        (void)s.PutLong(0);
        (void)s.PutLong(2);
        Record(s, 1, 70, {&a, &b, &c3});
        Record(s, 2, 71, {&k});
        Record(s, 0, 0, {});
        ASSERT_EQ(s.CloseWriting(), ovak::VE_OK);
        ASSERT_EQ(s.OpenReading(), ovak::VE_OK);
        SQLReplicationResultSet rs(&s, VString("cccas"), table.Get(), context.Get());
        EXPECT_EQ(rs.GetRowCount(), 2);
        EXPECT_EQ(rs.GetColumnCount(), 5);
        ASSERT_EQ(rs.Next(), ovak::VE_OK);
        ovak::VError err = ovak::VE_OK;
        VString text;
        rs.GetValue(0, err)->GetString(text);
        EXPECT_EQ(text.ToStdString(), "a");
        EXPECT_EQ(rs.GetValue(2, err)->GetLong8(), 3);
        EXPECT_EQ(rs.GetValue(3, err)->GetLong(), 1);    // the action
        EXPECT_EQ(rs.GetValue(4, err)->GetLong(), 70);   // the stamp
        EXPECT_EQ(rs.GetValue(5, err), nullptr);
        EXPECT_EQ(err, MakeSQCOError(SQCO_ERR_NO_COLUMN));
        ASSERT_EQ(rs.Next(), ovak::VE_OK);
        rs.GetValue(0, err)->GetString(text);
        EXPECT_EQ(text.ToStdString(), "key");
        EXPECT_EQ(rs.GetValue(1, err), nullptr);
        EXPECT_EQ(rs.GetValue(3, err)->GetLong(), 2);
        EXPECT_EQ(rs.Next(), MakeSQCOError(SQCO_ERR_NO_MORE_ROWS));
    }
    // A stream that ends before the row count.
    ovak::VPtrStream cut;
    ASSERT_EQ(cut.OpenWriting(), ovak::VE_OK);
    (void)cut.PutLong(0);
    ASSERT_EQ(cut.CloseWriting(), ovak::VE_OK);
    ASSERT_EQ(cut.OpenReading(), ovak::VE_OK);
    SQLReplicationResultSet rs(&cut, VString("c"), table.Get(), context.Get());
    EXPECT_EQ(rs.GetRowCount(), -1);
    EXPECT_NE(rs.GetError(), ovak::VE_OK);
    EXPECT_EQ(rs.Next(), rs.GetError());
}

// A peer's rows frame claiming more rows than it carries breaks the
// connection at once, with nothing reserved for the claim: rows of no
// column, and rows of one column with a single value.
TEST_F(ReplicationTest, ARowsFrameClaimingRowsItDoesNotHoldIsMalformed)
{
    for (const uint32_t columns : {0u, 1u}) {
        ScriptedPeer peer([&](PeerLink& ioLink, const std::string&) {
            Writer h;
            h.U32(0);
            h.U32(columns);
            if (columns == 1) {
                h.Text(std::string("n"));
                h.U8(ovak::VK_LONG8);
            }
            ioLink.Send(EFrame::kResultHeader, h.Data());
            Writer rows;
            rows.U32(0xFFFFFFFFu);
            if (columns == 1) {
                ovak::VLong8 v(7);
                rows.Value(&v);
            }
            ioLink.Send(EFrame::kRows, rows.Data());
            ioLink.SendUnlessClosed(EFrame::kResultEnd, std::string());
        });
        ASSERT_GT(peer.Port(), 0);
        SQL8ZConnector::Options o;
        o.fHost = ovak::VString("127.0.0.1");
        o.fPort = peer.Port();
        o.fUser = ovak::VString("Alice");
        o.fPassword = ovak::VString("pw");
        ovak::VError err = ovak::VE_OK;
        ovak::VRefPtr<CSQL8ZConnection> c(SQL8ZConnector::Connect(o, err), false);
        ASSERT_EQ(err, ovak::VE_OK) << columns;
        ASSERT_TRUE(c) << columns;
        std::unique_ptr<VSQL8ZResultSet> result;
        ovak::VString text;
        EXPECT_EQ(c->Execute(ovak::VString("SELECT n FROM t"), {}, result, text), MakeSQCOError(SQCO_ERR_MALFORMED))
            << columns;
        EXPECT_FALSE(result) << columns;
        EXPECT_FALSE(c->IsConnected()) << columns;
        c->Close();
    }
}

}   // namespace datatest
