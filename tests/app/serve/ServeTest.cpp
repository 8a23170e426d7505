// The product's own executable serving a packed copy of the sample
// ("--serve") on 127.0.0.1 at a port the test reserves: the listener's
// address, the product's executable as a client ("--connect") that reads
// and saves through it, two clients of this process whose engine bases
// share the server's records and locks, two product clients that read each
// other's saves and meet each other's locks, a record that stays locked for
// the other while its holder queries and saves it again, a product client
// killed while it holds a record's lock, the SQL listener of the settings, the
// administration commands run on
// the server by a client's "Execute on server" requests (a message to every
// session, a session dropped, new connections refused), the end on SIGTERM
// with the shutdown notice and On Server Shutdown, a server killed while eight clients write
// (every acknowledged record there after the restart, the data file whole),
// a data file that cannot be opened, and a built server that upgrades its
// older built clients.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <fstream>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <zip.h>

#include "clientserver/V8ZConnect.h"
#include "clientserver/V8ZConnection.h"
#include "clientserver/detail/V8ZNetworkManager.h"
#include "clientserver/V8ZNetFacade.h"
#include "clientserver/detail/V8ZProcessServerRequests.h"
#include "clientserver/V8ZRequest.h"
#include "clientserver/detail/VServerMessageBox.h"
#include "clientserver/detail/V8ZStructureUpdate.h"
#include "clientserver/files/V8ZRemoteFiles.h"
#include "clientserver/server/detail/V8ZServerProcessRequests.h"
#include "clientserver/upgrade/VSelfUpgradeableClient.h"
#include "database/VDBStructureNotices.h"
#include "maintenance/archive/VArchiveStreamWrapper.h"
#include "opening/V8ZDatabase_application.h"
#include "opening/V8ZHostDatabase.h"
#include "opening/VDatabaseStartupParameters.h"
#include "opening/chain/V8ZServerConnection.h"
#include "opening/host/detail/V8ZProjectSources.h"
#include "platform/core/VChecksum.h"
#include "platform/core/VError.h"
#include "platform/core/VFile.h"
#include "platform/core/VFolder.h"
#include "platform/core/VUUID.h"
#include "platform/core/VValueBag.h"
#include "platform/engine/DB8Z.h"
#include "platform/engine/DB8ZDataTools.h"
#include "sql/remote/detail/SQL8ZConnector.h"
#include "tests/support/TestDaemon.h"
#include "tests/support/TestPorts.h"
#include "tests/support/WaitUntil.h"
#include "tests/clientserver/support/ClientConnections.h"
#include "tests/platform/network/support/NetTestSupport.h"

using namespace ovak;
namespace fs = std::filesystem;

namespace {

// How long a server without clients may take to end after SIGTERM.
constexpr int kServeTestStopMs = 10000;

void Write(const fs::path& inPath, const std::string& inText)
{
    fs::create_directories(inPath.parent_path());
    std::ofstream(inPath, std::ios::binary) << inText;
}

// The kinds (and texts) of what the server posted to the client, in order:
// "server_message <text>", "server_shutdown", "info_struct <five numbers>".
struct ReceivedBoxes {
    std::mutex fLock;
    std::vector<std::string> fSeen;
    void Receive(const void* inBody, uint32_t inLength)
    {
        VConstPtrStream stream(inBody, inLength);
        if (stream.OpenReading() != VE_OK)
            return;
        VRefPtr<VServerMessageBox> box = AdoptRef(VServerMessageBox::CreateFromStream(&stream));
        (void)stream.CloseReading();
        std::lock_guard<std::mutex> lock(fLock);
        for (const VServerMessage& m : box->GetMessages()) {
            VString kind, text;
            if (m.GetBag() == nullptr || !m.GetBag()->GetString(StPackedDictionaryKey("kind"), kind))
                continue;
            std::string line = kind.ToStdString();
            if (m.GetBag()->GetString(StPackedDictionaryKey("message"), text))
                line += " " + text.ToStdString();
            if (kind.ToStdString() == "info_struct") {
                VStructInfo notice;
                notice.FromValueBag(*m.GetBag());
                for (int32_t n : {notice.fAction, notice.fID, notice.fGroupID, notice.fTableID, notice.fParameter})
                    line += " " + std::to_string(n);
            }
            fSeen.push_back(line);
        }
    }
    std::vector<std::string> Take()
    {
        std::lock_guard<std::mutex> lock(fLock);
        std::vector<std::string> seen;
        seen.swap(fSeen);
        return seen;
    }
};

// The listening sockets of /proc/net/tcp and tcp6 on the port, as
// "address:port" in hexadecimal as the kernel writes them.
std::vector<std::string> ListenersOn(int inPort)
{
    char port[8];
    std::snprintf(port, sizeof port, "%04X", unsigned(inPort));
    std::vector<std::string> found;
    for (const char* file : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        std::ifstream in(file);
        std::string line;
        std::getline(in, line);   // the header
        while (std::getline(in, line)) {
            std::istringstream fields(line);
            std::string slot, local, remote, state;
            fields >> slot >> local >> remote >> state;
            if (state == "0A" && local.size() > 5 && local.substr(local.size() - 4) == port)
                found.push_back(local);
        }
    }
    return found;
}

class ServedByTheExecutable : public ::testing::Test {
protected:
    void SetUp() override
    {
        VErrorContext::Current().Clear();
        gUseLegacyNetworkComponent = false;
        fRoot = fs::temp_directory_path() / ("serve_" + std::to_string(::getpid()));
        fs::remove_all(fRoot);
        fs::create_directories(fRoot);
        fs::copy(OVAK_SAMPLE_SOURCE, fRoot / "Shop", fs::copy_options::recursive);
        const fs::path sources = fRoot / "Shop/Project/Sources";
        // The server runs On Server Startup (its first record); each client
        // runs On Startup: it reads what the server holds, and saves one.
        Write(sources / "DatabaseMethods/onServerStartup.8zm",
              "Create new record([Customer])\n[Customer]Name:=\"Ann\"\nSave current record([Customer])\n");
        Write(sources / "DatabaseMethods/onStartup.8zm",
              "Select all records([Customer])\nGo to first record([Customer])\n"
              "LOG EVENT(6;\"client: \"+Value to text(Records in table([Customer]))+\" customers, first \"+"
              "[Customer]Name+Character of code(10))\n"
              "Create new record([Customer])\n[Customer]Name:=\"Bob\"\nSave current record([Customer])\n");
        // Its end runs On Server Shutdown, the database still open.
        Write(sources / "DatabaseMethods/onServerShutdown.8zm",
              "LOG EVENT(6;\"server: shutdown with \"+Value to text(Records in table([Customer]))+\" customers\"+"
              "Character of code(10))\n");
        Write(sources / "Methods/AdminSay.8zm", "Send message to user session(\"hello from the server\")\n");
        Write(sources / "Methods/AdminDrop.8zm",
              "Drop user session(Document to text(\"" + (fRoot / "drop.txt").string() + "\"))\n");
        Write(sources / "Methods/AdminReject.8zm", "Reject new remote connections(True)\n");
        Write(sources / "Methods/AdminWindow.8zm", "Open administration window\n");
        fPort = testsupport::ReservePort();
        ASSERT_GT(fPort, 0);
        clientserver_SetMessageBoxReceiver(
            [this](const void* inBody, uint32_t inLength) { fBoxes.Receive(inBody, inLength); });
    }
    void TearDown() override
    {
        clientserver_SetMessageBoxReceiver(nullptr);
        for (void* c : fConnections)
            (void)closecomm(c);
        fServer.reset();
        SetHostDatabase(nullptr);
        VErrorContext::Current().Clear();
        std::error_code ec;
        fs::remove_all(fRoot, ec);
    }
    // The settings of the served copy: its port, and an address when given;
    // inMore goes inside <kestrune> as it is, inNetwork inside <network>.
    void WriteSettings(const std::string& inAddress, const std::string& inMore = "", const std::string& inNetwork = "")
    {
        fs::remove(fRoot / "Shop.8ZZ");
        std::string options = "publication_port=\"" + std::to_string(fPort) + "\"";
        if (!inAddress.empty())
            options += " listening_address=\"" + inAddress + "\"";
        Write(fRoot / "Shop/Project/Sources/settings.8ZSettings",
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<preferences>\n<general startup_environnement=\"1\"/>\n"
              "<kestrune><server><network><options " +
                  options + "/>" + inNetwork + "</network></server>" + inMore + "</kestrune>\n</preferences>\n");
        testdaemon::Daemon pack({OVAK_8ZPACK_EXE, (fRoot / "Shop").string(), (fRoot / "Shop.8ZZ").string()});
        ASSERT_EQ(pack.WaitForExit(15000), 0);
    }
    // The served database: the project packed, as clients receive it.
    std::vector<std::string> ServeArgs(const fs::path& inData, bool inCreate) const
    {
        std::vector<std::string> args = {OVAK_8Z_EXE, "--serve", (fRoot / "Shop.8ZZ").string(), "--data",
                                         inData.string()};
        if (inCreate)
            args.push_back("--create-data");
        return args;
    }
    // The server started on a new data file; true once it said it serves.
    // Two clients of this process, each over its own connection with its
    // own copy of the served engine base (the bases close before their
    // connections go).
    struct TwoClients {
        VRefPtr<V8ZDatabase_application> first, second;
        std::unique_ptr<V8ZNetworkManager> toFirst, toSecond;
        VRefPtr<CDB8ZBase> a, b;
    };
    void OpenTwoClients(TwoClients& out)
    {
        ASSERT_EQ(Connect(out.first), 0);
        ASSERT_EQ(Connect(out.second), 0);
        out.toFirst = std::make_unique<V8ZNetworkManager>(out.first.Get(), true);
        out.toSecond = std::make_unique<V8ZNetworkManager>(out.second.Get(), true);
        VError err = VE_OK;
        fs::create_directories(fRoot / "CopyA");
        fs::create_directories(fRoot / "CopyB");
        out.a = AdoptRef(
            CDB8ZManager::Get()->OpenRemoteBase(out.toFirst.get(), VUUID(), VString((fRoot / "CopyA").c_str()), err));
        out.b = AdoptRef(
            CDB8ZManager::Get()->OpenRemoteBase(out.toSecond.get(), VUUID(), VString((fRoot / "CopyB").c_str()), err));
        ASSERT_TRUE(out.a);
        ASSERT_TRUE(out.b);
    }
    bool StartServer(const std::string& inAddress = "")
    {
        WriteSettings(inAddress);
        return RestartServer(true);
    }
    // The server started again on the packed project as it is, on the data
    // file of the last start (or a new one); true once it said it serves.
    bool RestartServer(bool inCreate)
    {
        // Its log (on standard error) is read with its output.
        fServer = std::make_unique<testdaemon::Daemon>(ServeArgs(fRoot / "Data/Shop.8ZD", inCreate), true);
        for (std::string line = fServer->ReadLine(15000); !line.empty(); line = fServer->ReadLine(15000))
            if (line.rfind("Serving ", 0) == 0) {
                fServingLine = line;
                return true;
            }
        return false;
    }
    std::string Address() const { return "127.0.0.1:" + std::to_string(fPort); }
    // A client of this process connected with its handshake (0 when it
    // connected); it is the host database of this process from now on.
    int16_t Connect(VRefPtr<V8ZDatabase_application>& outClient)
    {
        return cstest::ConnectClient(outClient, Address(), fConnections);
    }
    // A request of the client (the server time), so that what the server
    // posted comes in front of its reply.
    static VError Ask(V8ZDatabase_application* inClient) { return cstest::AskServerTime(inClient); }
    // A method of the served project started in a process of the server.
    static bool RunOnServer(V8ZDatabase_application* inClient, const char* inMethod)
    {
        SetHostDatabase(inClient);
        V8ZProcessServerRequests requests;
        int32_t number = 0;
        return requests.RunOnServer(VString(inMethod), VString(inMethod), 0, 0, false, nullptr, 0, number) &&
               number != 0;
    }
    // Asks until the client saw what it waits for, or for 10 s: the
    // server's process posts it a moment after the request's reply.
    std::vector<std::string> AskUntilSeen(V8ZDatabase_application* inClient, size_t inCount)
    {
        std::vector<std::string> seen;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (seen.size() < inCount && std::chrono::steady_clock::now() < deadline) {
            if (Ask(inClient) != VE_OK)
                break;
            for (std::string& s : fBoxes.Take())
                seen.push_back(std::move(s));
            if (seen.size() < inCount)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return seen;
    }

    fs::path fRoot;
    int fPort = 0;
    std::unique_ptr<testdaemon::Daemon> fServer;
    std::string fServingLine;
    ReceivedBoxes fBoxes;
    std::vector<void*> fConnections;
};

}   // namespace

TEST_F(ServedByTheExecutable, ListensOnLoopbackOnlyAnswersAClientAndStopsOnSigtermWithANotice)
{
    ASSERT_TRUE(StartServer());
    EXPECT_EQ(fServingLine, "Serving Shop on 127.0.0.1:" + std::to_string(fPort));
    char loopback[16];
    std::snprintf(loopback, sizeof loopback, "0100007F:%04X", unsigned(fPort));
    EXPECT_EQ(ListenersOn(fPort), std::vector<std::string>{loopback}) << "127.0.0.1 only, no other address";

    VRefPtr<V8ZDatabase_application> client;
    ASSERT_EQ(Connect(client), 0);
    // The served database's description came with the handshake.
    EXPECT_EQ(client->GetRemoteDatabaseName().ToStdString(), "Shop");
    {
        SetHostDatabase(client.Get());
        St8ZRequest users(client.Get(), client->GetSharedConnection(), kRequest_CountUsers, false, false);
        ASSERT_EQ(users->Send(), VE_OK);
        EXPECT_EQ(users->GetInputStream()->GetLong(), 1);
    }

    // SIGTERM: the connected client is told, and once it leaves the server
    // ends at once with status 0 (no need to wait out its delay).
    const auto asked = std::chrono::steady_clock::now();
    ::kill(fServer->GetPID(), SIGTERM);
    std::vector<std::string> seen = AskUntilSeen(client.Get(), 1);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen[0], "server_shutdown The server stops.");
    (void)closecomm(client->GetSharedConnection());
    fConnections.clear();
    EXPECT_EQ(fServer->WaitForExit(kServeTestStopMs), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(8))
        << "the server did not wait out its delay";
    // On Server Shutdown ran once the server stopped serving, before it
    // said so and over the open database.
    std::vector<std::string> ending;
    for (std::string line = fServer->ReadLine(2000); !line.empty(); line = fServer->ReadLine(2000))
        ending.push_back(line);
    const auto method = std::find(ending.begin(), ending.end(), "server: shutdown with 1 customers");
    const auto stopped = std::find(ending.begin(), ending.end(), "Server stopped");
    EXPECT_TRUE(method != ending.end() && method < stopped) << ::testing::PrintToString(ending);
    EXPECT_TRUE(ListenersOn(fPort).empty());
}

// A design notice of one client (a method filed into a group) goes to the
// server as request 70 and reaches every other client in its box, not the
// sender; a notice cut short is refused and reaches nobody.
TEST_F(ServedByTheExecutable, AClientsDesignNoticeReachesTheOtherClientsOnly)
{
    ASSERT_TRUE(StartServer());
    clientserver_InstallStructureCheck();
    VRefPtr<V8ZDatabase_application> a, b, c;
    ASSERT_EQ(Connect(a), 0);
    ASSERT_EQ(Connect(b), 0);
    ASSERT_EQ(Connect(c), 0);

    SetHostDatabase(a.Get());
    ASSERT_TRUE(VStructInfo(0x60001, 12, 3, 0, 0).Send());
    ASSERT_TRUE(VStructInfo(0x60007, 5, 0, 2, 1).Send());
    const std::vector<std::string> told = {"info_struct 393217 12 3 0 0", "info_struct 393223 5 0 2 1"};
    EXPECT_EQ(AskUntilSeen(b.Get(), 2), told);
    EXPECT_EQ(AskUntilSeen(c.Get(), 2), told);
    ASSERT_EQ(Ask(a.Get()), VE_OK);
    EXPECT_TRUE(fBoxes.Take().empty()) << "the sender is not told its own change";

    {
        SetHostDatabase(a.Get());
        St8ZRequest cut(a.Get(), a->GetSharedConnection(), VStructInfo::kRequestNumber, false, false);
        ASSERT_EQ(cut->GetOutputStream()->PutLong(0x60000), VE_OK);
        EXPECT_NE(cut->Send(), VE_OK);
        VErrorContext::Current().Clear();
    }
    ASSERT_EQ(Ask(b.Get()), VE_OK);
    EXPECT_TRUE(fBoxes.Take().empty());

    // A host database that is no remote client sends nothing.
    SetHostDatabase(nullptr);
    EXPECT_FALSE(VStructInfo(0x60000, 1, 0, 0, 0).Send());
    VStructInfo::SetSender(nullptr);
    for (void* connection : fConnections)
        (void)closecomm(connection);
    fConnections.clear();
    EXPECT_EQ(fServer->Terminate(kServeTestStopMs), 0);
}

TEST_F(ServedByTheExecutable, TheProductsClientReadsWhatTheServerHoldsAndSavesThroughIt)
{
    ASSERT_TRUE(StartServer());
    // Two clients one after the other: the second reads what the first saved.
    for (const char* expected : {"client: 1 customers, first Ann", "client: 2 customers, first Ann"}) {
        testdaemon::Daemon client({OVAK_8Z_EXE, "--headless", "--connect", Address()});
        std::string report;
        for (std::string line = client.ReadLine(15000); !line.empty(); line = client.ReadLine(15000))
            if (line.rfind("client: ", 0) == 0)
                report = line;
        EXPECT_EQ(client.WaitForExit(15000), 0);
        EXPECT_EQ(report, expected);
    }
    EXPECT_EQ(fServer->Terminate(kServeTestStopMs), 0);
}

// Two clients of this process open the served engine base, each over its
// own connection: what one saves the other reads next, a record one holds
// is locked for the other (who holds it is told), and the lock goes once
// the holder's connection ends, as it does when its process is killed.
TEST_F(ServedByTheExecutable, TwoClientsReadWhatTheOtherSavedAndMeetItsLocks)
{
    ASSERT_TRUE(StartServer());
    TwoClients clients;
    ASSERT_NO_FATAL_FAILURE(OpenTwoClients(clients));
    VRefPtr<CDB8ZBase>& a = clients.a;
    VRefPtr<CDB8ZBase>& b = clients.b;
    VError err = VE_OK;
    VRefPtr<CDB8ZTable> aCustomers = AdoptRef(a->RetainTable(1));
    VRefPtr<CDB8ZTable> bCustomers = AdoptRef(b->RetainTable(1));
    VRefPtr<CDB8ZField> nameField = AdoptRef(aCustomers->RetainFieldByName(VString("Name")));
    ASSERT_TRUE(nameField);
    const int16_t name = nameField->GetPosInRec();
    VRefPtr<CDB8ZBaseContext> aContext = AdoptRef(a->NewContext());
    VRefPtr<CDB8ZBaseContext> bContext = AdoptRef(b->NewContext());
    (void)aContext->GetExtraData().SetString(StPackedDictionaryKey("user_name"), VString("first user"));
    auto nameOf = [&](CDB8ZRecord* inRecord) {
        VString text;
        if (inRecord != nullptr && inRecord->GetFieldValue(name) != nullptr)
            inRecord->GetFieldValue(name)->GetString(text);
        return text.ToStdString();
    };

    // B reads the server's first record; A renames it; B's next read has it.
    VRefPtr<CDB8ZRecord> seen = AdoptRef(bCustomers->LoadRecord(1, DB8Z_ReadOnly, bContext.Get(), err));
    ASSERT_TRUE(seen);
    EXPECT_EQ(nameOf(seen.Get()), "Ann");
    VRefPtr<CDB8ZRecord> held = AdoptRef(aCustomers->LoadRecord(1, DB8Z_Lock, aContext.Get(), err));
    ASSERT_TRUE(held);
    ASSERT_FALSE(held->IsReadOnly());
    ASSERT_EQ(held->SetFieldValue(name, VString("Anne")), VE_OK);
    ASSERT_EQ(held->Save(), VE_OK);
    seen = AdoptRef(bCustomers->LoadRecord(1, DB8Z_ReadOnly, bContext.Get(), err));
    EXPECT_EQ(nameOf(seen.Get()), "Anne");

    // A still holds it: B gets it read-only, with A's user as the holder.
    seen = AdoptRef(bCustomers->LoadRecord(1, DB8Z_Lock, bContext.Get(), err));
    ASSERT_TRUE(seen);
    EXPECT_TRUE(seen->IsReadOnly());
    CDB8ZBaseContext* holder = seen->GetLockOwner();
    ASSERT_NE(holder, nullptr);
    VString who;
    EXPECT_TRUE(holder->GetExtraData().GetString(StPackedDictionaryKey("user_name"), who));
    EXPECT_EQ(who.ToStdString(), "first user");
    seen = nullptr;

    // A's connection ends without a word (its process killed): the server
    // gives its lock back, and B soon gets the record read-write.
    void* gone = clients.first->GetSharedConnection();
    clients.first->SetSharedConnection(nullptr);
    (void)closecomm(gone);
    fConnections.erase(std::remove(fConnections.begin(), fConnections.end(), gone), fConnections.end());
    bool mine = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!mine && std::chrono::steady_clock::now() < deadline) {
        seen = AdoptRef(bCustomers->LoadRecord(1, DB8Z_Lock, bContext.Get(), err));
        mine = seen && !seen->IsReadOnly();
        if (!mine)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(mine);
    seen = nullptr;
    held = nullptr;
    aContext = nullptr;
    bContext = nullptr;
    VErrorContext::Current().Clear();
    a->Close();
    b->Close();
}

// Two clients of this process over their own connections: what one saves,
// the other's next query, sort and table of records find, as the server
// answers them.
TEST_F(ServedByTheExecutable, AClientsQueriesAndSortsFindWhatAnotherSaved)
{
    ASSERT_TRUE(StartServer());
    TwoClients clients;
    ASSERT_NO_FATAL_FAILURE(OpenTwoClients(clients));
    VRefPtr<CDB8ZBase>& a = clients.a;
    VRefPtr<CDB8ZBase>& b = clients.b;
    VError err = VE_OK;
    VRefPtr<CDB8ZTable> aCustomers = AdoptRef(a->RetainTable(1));
    VRefPtr<CDB8ZTable> bCustomers = AdoptRef(b->RetainTable(1));
    VRefPtr<CDB8ZField> bName = AdoptRef(bCustomers->RetainFieldByName(VString("Name")));
    ASSERT_TRUE(bName);
    const int16_t name = bName->GetPosInRec();
    VRefPtr<CDB8ZBaseContext> aContext = AdoptRef(a->NewContext());
    VRefPtr<CDB8ZBaseContext> bContext = AdoptRef(b->NewContext());
    auto named = [&](const char* inName) {
        VRefPtr<CDB8ZQuery> query = AdoptRef(bCustomers->NewQuery());
        const VString value(inName);
        EXPECT_TRUE(query->AddCriterion(bName.Get(), DB8Z_Equal, &value));
        DB8ZQueryOptions options;
        VError queryError = VE_OK;
        VRefPtr<CDB8ZQueryResult> result =
            AdoptRef(bCustomers->ExecuteQuery(query.Get(), bContext.Get(), options, queryError));
        return result ? result->GetCount() : -1;
    };
    auto firstByName = [&](bool inAscending) {
        VError sortError = VE_OK;
        VRefPtr<CDB8ZSelection> all = AdoptRef(bCustomers->AllRecords(bContext.Get(), sortError));
        VRefPtr<CDB8ZSortingCriteria> order = AdoptRef(bCustomers->NewSortingCriteria());
        EXPECT_TRUE(order->AddCriterion(bName.Get(), inAscending));
        EXPECT_TRUE(all && all->SortSelection(order.Get(), bContext.Get(), sortError));
        return all && !all->IsEmpty() ? all->GetRecordID(1) : -1;
    };
    const int32_t before = [&] {
        VRefPtr<CDB8ZSelection> all = AdoptRef(bCustomers->AllRecords(bContext.Get(), err));
        return all ? all->CountRecords() : -1;
    }();
    ASSERT_GE(before, 1);
    EXPECT_EQ(named("Zed"), 0);

    // A adds Zed: B's next query finds it, its sort puts it last, and its
    // table of records counts it.
    VRefPtr<CDB8ZRecord> zed = AdoptRef(aCustomers->NewRecord(aContext.Get(), err));
    ASSERT_TRUE(zed);
    ASSERT_EQ(zed->SetFieldValue(name, VString("Zed")), VE_OK);
    ASSERT_EQ(zed->Save(), VE_OK);
    EXPECT_EQ(named("Zed"), 1);
    EXPECT_EQ(firstByName(false), zed->GetID());
    VRefPtr<CDB8ZSelection> all = AdoptRef(bCustomers->AllRecords(bContext.Get(), err));
    ASSERT_TRUE(all);
    EXPECT_EQ(all->CountRecords(), before + 1);
    EXPECT_EQ(all->GetRecordID(all->CountRecords()), zed->GetID());

    // A renames it: B's sort puts it first, and its query finds the new name.
    ASSERT_EQ(zed->SetFieldValue(name, VString("Aaaron")), VE_OK);
    ASSERT_EQ(zed->Save(), VE_OK);
    EXPECT_EQ(firstByName(true), zed->GetID());
    EXPECT_EQ(named("Zed"), 0);
    EXPECT_EQ(named("Aaaron"), 1);
    zed = nullptr;
    aContext = nullptr;
    bContext = nullptr;
    VErrorContext::Current().Clear();
    a->Close();
    b->Close();
}

TEST_F(ServedByTheExecutable, AdministrationCommandsMessageDropAndRefuseClients)
{
    ASSERT_TRUE(StartServer());
    VRefPtr<V8ZDatabase_application> first;
    VRefPtr<V8ZDatabase_application> second;
    ASSERT_EQ(Connect(first), 0);
    ASSERT_EQ(Connect(second), 0);

    // A message to every session reaches each client with its next reply.
    ASSERT_TRUE(RunOnServer(first.Get(), "AdminSay"));
    EXPECT_EQ(AskUntilSeen(first.Get(), 1), std::vector<std::string>{"server_message hello from the server"});
    EXPECT_EQ(AskUntilSeen(second.Get(), 1), std::vector<std::string>{"server_message hello from the server"});

    // The administration window of the headless server is logged there.
    ASSERT_TRUE(RunOnServer(first.Get(), "AdminWindow"));
    bool logged = false;
    for (std::string line = fServer->ReadLine(10000); !line.empty(); line = fServer->ReadLine(10000))
        if ((logged = line.find("Open administration window") != std::string::npos))
            break;
    EXPECT_TRUE(logged);

    // The first client's session is dropped: its connection ends, the
    // second one's stays.
    VString id;
    first->GetServerUserUUID().GetString(id);
    Write(fRoot / "drop.txt", id.ToStdString());
    ASSERT_TRUE(RunOnServer(second.Get(), "AdminDrop"));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    bool dropped = false;
    while (!dropped && std::chrono::steady_clock::now() < deadline) {
        dropped = Ask(first.Get()) != VE_OK;
        if (!dropped)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(dropped);
    VErrorContext::Current().Clear();
    EXPECT_EQ(Ask(second.Get()), VE_OK);

    // New connections are refused; the one that is there stays served.
    ASSERT_TRUE(RunOnServer(second.Get(), "AdminReject"));
    bool refused = false;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!refused && std::chrono::steady_clock::now() < until) {
        VRefPtr<V8ZDatabase_application> late;
        refused = Connect(late) != 0;
        if (!refused)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(refused);
    VErrorContext::Current().Clear();
    EXPECT_EQ(Ask(second.Get()), VE_OK);
    for (void* c : fConnections)
        (void)closecomm(c);
    fConnections.clear();
    EXPECT_EQ(fServer->Terminate(kServeTestStopMs), 0);
}

TEST_F(ServedByTheExecutable, TheSettingsNameAnotherAddress)
{
    ASSERT_TRUE(StartServer("0.0.0.0"));
    char any[16];
    std::snprintf(any, sizeof any, "00000000:%04X", unsigned(fPort));
    EXPECT_EQ(ListenersOn(fPort), std::vector<std::string>{any});
    EXPECT_EQ(fServer->Terminate(kServeTestStopMs), 0);
}

// The SQL service of the served database follows its settings: launched
// with it when they ask for it, on their port and on the loopback unless
// they name another address; not launched otherwise.
TEST_F(ServedByTheExecutable, TheSQLListenerFollowsTheSettings)
{
    struct Case {
        const char* fName;
        const char* fLaunch;
        const char* fAddress;    // the address attribute, as an integer (empty: none)
        const char* fListener;   // as the kernel lists it, "" for none
    } cases[] = {
        {"launched, no address named", "1", "", "0100007F"},
        {"launched on every address", "1", "0", "00000000"},
        {"not launched", "0", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fName);
        const int sqlPort = testsupport::ReservePort();
        ASSERT_GT(sqlPort, 0);
        std::string publication = std::string("<sql><publication launch_at_startup=\"") + c.fLaunch +
                                  "\" port_number=\"" + std::to_string(sqlPort) + "\"";
        if (*c.fAddress != 0)
            publication += std::string(" ip_address=\"") + c.fAddress + "\"";
        publication += "/></sql>";
        WriteSettings("", publication);
        ASSERT_TRUE(RestartServer(true));
        std::vector<std::string> expected;
        if (*c.fListener != 0) {
            char listener[16];
            std::snprintf(listener, sizeof listener, "%s:%04X", c.fListener, unsigned(sqlPort));
            expected.push_back(listener);
        }
        // The service starts with the database, before the server says it
        // serves; a moment is allowed for its listener all the same.
        std::vector<std::string> found;
        (void)testsupport::WaitUntil([&] { return (found = ListenersOn(sqlPort)) == expected; },
                                     std::chrono::seconds(60), std::chrono::milliseconds(20));
        EXPECT_EQ(found, expected);
        EXPECT_EQ(fServer->Terminate(kServeTestStopMs), 0);
        EXPECT_TRUE(ListenersOn(sqlPort).empty()) << "the service stops with the server";
        fs::remove_all(fRoot / "Data");
    }
}

// A remote client's road to its own server's SQL engine, without a
// password: open to the server user of its live session, from its address;
// refused for a session the server does not know, and once the client left.
TEST_F(ServedByTheExecutable, AClientsLiveSessionOpensItsServersSQLEngine)
{
    const int sqlPort = testsupport::ReservePort();
    ASSERT_GT(sqlPort, 0);
    WriteSettings("",
                  "<sql><publication launch_at_startup=\"1\" port_number=\"" + std::to_string(sqlPort) + "\"/></sql>");
    ASSERT_TRUE(RestartServer(true));
    VRefPtr<V8ZDatabase_application> client;
    ASSERT_EQ(Connect(client), 0);
    auto connect = [&](const VUUID& inServerUser) {
        SQL8ZConnector::Options o;
        o.fHost = VString("127.0.0.1");
        o.fPort = sqlPort;
        o.fLocal = true;
        o.fServerUserUUID = inServerUser;
        VError err = VE_OK;
        VRefPtr<CSQL8ZConnection> connection = AdoptRef(SQL8ZConnector::Connect(o, err));
        VErrorContext::Current().Clear();
        return connection;
    };
    VRefPtr<CSQL8ZConnection> sql;
    // The service starts with the database.
    (void)testsupport::WaitUntil([&] { return bool(sql = connect(client->GetServerUserUUID())); },
                                 std::chrono::seconds(60), std::chrono::milliseconds(20));
    ASSERT_TRUE(sql) << "the client's live session is refused";
    std::unique_ptr<VSQL8ZResultSet> result;
    VString text;
    ASSERT_EQ(sql->Execute(VString("SELECT Name FROM Customer"), {}, result, text), VE_OK);
    ASSERT_TRUE(result);
    ASSERT_EQ(result->GetRowCount(), 1);
    VString name;
    ASSERT_NE(result->GetValue(0, 0), nullptr);
    result->GetValue(0, 0)->GetString(name);
    EXPECT_EQ(name.ToStdString(), "Ann");
    sql = nullptr;

    VUUID unknown;
    unknown.Regenerate();
    EXPECT_FALSE(connect(unknown)) << "a session the server does not know";
    const VUUID left = client->GetServerUserUUID();
    for (void* c : fConnections)
        (void)closecomm(c);
    fConnections.clear();
    const bool refused =
        testsupport::WaitUntil([&] { return !connect(left); }, std::chrono::seconds(60), std::chrono::milliseconds(20));
    EXPECT_TRUE(refused) << "the session of a client that left";
    EXPECT_EQ(fServer->Terminate(kServeTestStopMs), 0);
}

TEST_F(ServedByTheExecutable, ADataFileThatCannotBeOpenedEndsWithStatus3)
{
    WriteSettings("");
    // Not a data file, and a data file that does not exist (not created).
    Write(fRoot / "Data/Broken.8ZD", "this is not a data file");
    for (const fs::path& data : {fRoot / "Data/Broken.8ZD", fRoot / "Data/Missing.8ZD"}) {
        testdaemon::Daemon server(ServeArgs(data, false));
        EXPECT_EQ(server.WaitForExit(15000), 3) << data;
        EXPECT_TRUE(ListenersOn(fPort).empty()) << data;
    }
}

namespace {

// The entries of an archive.
std::vector<std::string> ArchiveEntries(const fs::path& inArchive)
{
    std::vector<std::string> names;
    int code = 0;
    zip_t* zip = zip_open(inArchive.c_str(), ZIP_RDONLY, &code);
    for (zip_int64_t i = 0; zip != nullptr && i < zip_get_num_entries(zip, 0); ++i)
        names.emplace_back(zip_get_name(zip, zip_uint64_t(i), 0));
    if (zip != nullptr)
        zip_discard(zip);
    return names;
}

// A package packed whole, as packers did before: every file of the folder.
void PackWhole(const fs::path& inFolder, const fs::path& inArchive)
{
    int code = 0;
    zip_t* zip = zip_open(inArchive.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    ASSERT_NE(zip, nullptr);
    for (const auto& entry : fs::recursive_directory_iterator(inFolder)) {
        if (!entry.is_regular_file())
            continue;
        zip_source_t* source = zip_source_file(zip, entry.path().c_str(), 0, -1);
        ASSERT_NE(source, nullptr);
        ASSERT_GE(zip_file_add(zip, fs::relative(entry.path(), inFolder).generic_string().c_str(), source, 0), 0);
    }
    ASSERT_EQ(zip_close(zip), 0);
}

// The packed projects a product client of the server on that port keeps in
// its cache.
std::vector<fs::path> ReceivedProjects(int inPort)
{
    const std::string server = "127.0.0.1:" + std::to_string(inPort) + "_";
    std::vector<fs::path> found;
    const char* cache = std::getenv("XDG_CACHE_HOME");
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(fs::path(cache != nullptr ? cache : "") / "8Z", ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
        if (it->path().extension() == ".8ZZ" && it->path().parent_path().filename().string().rfind(server, 0) == 0)
            found.push_back(it->path());
    return found;
}

std::vector<std::string> FolderNames(const fs::path& inFolder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(inFolder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

}   // namespace

// A packed project that holds the package's data file, backups and logs
// (packed whole) is served without them: what a client receives and keeps
// holds the project alone, and serving it writes nothing beside it but the
// data file the server was given.
TEST_F(ServedByTheExecutable, AClientReceivesTheProjectWithoutTheDataItsArchiveHolds)
{
    WriteSettings("");
    for (const char* file : {"Data/data.8ZD", "Data/data.8ZD-wal", "Logs/8ZDebugLog_1.txt", "Backup/data[0001].8BK"})
        Write(fRoot / "Shop" / file, "the records of every customer");
    PackWhole(fRoot / "Shop", fRoot / "Shop.8ZZ");
    ASSERT_GT(ArchiveEntries(fRoot / "Shop.8ZZ").size(), 0u);
    fs::remove_all(fRoot / "Shop");
    ASSERT_TRUE(RestartServer(true));
    testdaemon::Daemon client({OVAK_8Z_EXE, "--headless", "--connect", Address()});
    std::string report;
    for (std::string line = client.ReadLine(15000); !line.empty(); line = client.ReadLine(15000))
        if (line.rfind("client: ", 0) == 0)
            report = line;
    EXPECT_EQ(client.WaitForExit(15000), 0);
    EXPECT_EQ(report, "client: 1 customers, first Ann");
    const std::vector<fs::path> received = ReceivedProjects(fPort);
    ASSERT_EQ(received.size(), 1u);
    const std::vector<std::string> entries = ArchiveEntries(received[0]);
    EXPECT_NE(std::find(entries.begin(), entries.end(), "Project/Sample.8ZProject"), entries.end());
    for (const std::string& entry : entries)
        EXPECT_EQ(entry.rfind("Project/", 0), 0u) << entry;
    // Unpacked, it is the project folder and nothing else.
    const fs::path unpacked = fRoot / "Unpacked";
    fs::create_directories(unpacked);
    VString name;
    ASSERT_TRUE(
        opening_UnpackProjectFolder(VFilePath(VString(received[0].c_str())), unpacked.string(), VString("Shop"), name));
    EXPECT_EQ(name.ToStdString(), "Sample");
    EXPECT_EQ(FolderNames(unpacked), (std::vector<std::string>{"Sample.8ZProject", "Sources"}));
    EXPECT_EQ(fServer->Terminate(kServeTestStopMs), 0);
    fs::remove_all(unpacked);
    EXPECT_EQ(FolderNames(fRoot), (std::vector<std::string>{"Data", "Shop.8ZZ"}));
    EXPECT_EQ(FolderNames(fRoot / "Data"), (std::vector<std::string>{"Shop.8ZD"}));
}

// A client that reaches no server, or a server that sends it no project to
// run, ends with status 3 and says why on standard error.
TEST_F(ServedByTheExecutable, AClientWithoutADatabaseToRunEndsWithStatus3)
{
    testdaemon::Daemon client({OVAK_8Z_EXE, "--headless", "--connect", Address()}, true);
    std::vector<std::string> lines;
    for (std::string line = client.ReadLine(30000); !line.empty(); line = client.ReadLine(30000))
        lines.push_back(line);
    EXPECT_EQ(client.WaitForExit(30000), 3);
    ASSERT_EQ(lines.size(), 1u) << ::testing::PrintToString(lines);
    EXPECT_NE(lines[0].find("Connecting to the server failed (-10001)."), std::string::npos) << lines[0];
}

namespace {

// One client of the kill rounds: its own connection and engine base, the
// names of the records the server acknowledged, and those of the
// transactions it committed (each all of its records or none).
struct WritingClient {
    VRefPtr<V8ZDatabase_application> fApp;
    std::unique_ptr<V8ZNetworkManager> fManager;
    VRefPtr<CDB8ZBase> fBase;
    std::vector<std::string> fAcknowledged;
    std::vector<std::vector<std::string>> fTried;   // every transaction begun, with its records' names
};

// The names of every customer of a base, read on a context of its own.
std::set<std::string> CustomerNames(CDB8ZBase& inBase)
{
    std::set<std::string> names;
    VRefPtr<CDB8ZBaseContext> context = AdoptRef(inBase.NewContext());
    VRefPtr<CDB8ZTable> table = AdoptRef(inBase.RetainTable(1));
    VRefPtr<CDB8ZField> field = AdoptRef(table->RetainFieldByName(VString("Name")));
    VError err = VE_OK;
    VRefPtr<CDB8ZSelection> all = AdoptRef(table->AllRecords(context.Get(), err));
    for (int32_t i = 1; all && field && i <= all->CountRecords(); ++i) {
        VRefPtr<CDB8ZRecord> r = AdoptRef(table->LoadRecord(all->GetRecordID(i), DB8Z_ReadOnly, context.Get(), err));
        VString name;
        if (r && r->GetFieldValue(field->GetPosInRec()) != nullptr)
            r->GetFieldValue(field->GetPosInRec())->GetString(name);
        names.insert(name.ToStdString());
    }
    return names;
}

// Saves records until the connection breaks: even clients one record at a
// time, odd ones three in a transaction. A record counts as saved only
// when the server said so: its save (or its transaction's commit) answered.
void WriteUntilCut(WritingClient& ioClient, int inRound, int inIndex, std::atomic<int>& ioSaved)
{
    VRefPtr<CDB8ZBaseContext> context = AdoptRef(ioClient.fBase->NewContext());
    VRefPtr<CDB8ZTable> table = AdoptRef(ioClient.fBase->RetainTable(1));
    VRefPtr<CDB8ZField> field = AdoptRef(table->RetainFieldByName(VString("Name")));
    if (!context || !table || !field)
        return;
    const bool inTransactions = inIndex % 2 == 1;
    for (int n = 0;; n += inTransactions ? 3 : 1) {
        std::vector<std::string> names;
        for (int k = 0; k < (inTransactions ? 3 : 1); ++k)
            names.push_back("r" + std::to_string(inRound) + "c" + std::to_string(inIndex) + "n" +
                            std::to_string(n + k));
        if (inTransactions) {
            ioClient.fTried.push_back(names);
            if (context->StartTransaction() != VE_OK)
                break;
        }
        bool ok = true;
        for (const std::string& name : names) {
            VError err = VE_OK;
            VRefPtr<CDB8ZRecord> r = AdoptRef(table->NewRecord(context.Get(), err));
            ok = r && r->SetFieldValue(field->GetPosInRec(), VString(name.c_str())) == VE_OK && r->Save() == VE_OK;
            if (!ok)
                break;
        }
        if (inTransactions && ok)
            ok = context->CommitTransaction() == VE_OK;
        if (!ok)
            break;
        ioClient.fAcknowledged.insert(ioClient.fAcknowledged.end(), names.begin(), names.end());
        ioSaved += int(names.size());
    }
    // The server is gone: what the context still holds goes without it.
    if (context->CurrentTransactionLevel() > 0)
        (void)context->RollBackTransaction();
    VErrorContext::Current().Clear();
}

}   // namespace

// The served executable killed (SIGKILL) while eight clients write, twenty
// times on one data file: after each restart every record a client was
// told was saved is there, a transaction is there whole or not at all, and
// the killed server's data file passes the integrity check.
TEST_F(ServedByTheExecutable, AServerKilledWhileEightClientsWriteKeepsEveryAcknowledgedRecord)
{
    constexpr int kClients = 8;
    constexpr int kRounds = 20;
    // No record of the server's own: the clients' are all there is.
    Write(fRoot / "Shop/Project/Sources/DatabaseMethods/onServerStartup.8zm", "\n");
    WriteSettings("");
    std::set<std::string> acknowledged;
    std::vector<std::vector<std::string>> transactions;
    std::mt19937 random(121);
    const fs::path data = fRoot / "Data/Shop.8ZD";
    for (int round = 0; round <= kRounds; ++round) {
        ASSERT_TRUE(RestartServer(round == 0)) << "round " << round;
        std::vector<WritingClient> clients(kClients);
        for (int i = 0; i < kClients; ++i) {
            ASSERT_EQ(Connect(clients[size_t(i)].fApp), 0) << "round " << round;
            clients[size_t(i)].fManager = std::make_unique<V8ZNetworkManager>(clients[size_t(i)].fApp.Get(), true);
            const fs::path copy = fRoot / ("Copy" + std::to_string(i));
            fs::create_directories(copy);
            VError err = VE_OK;
            clients[size_t(i)].fBase = AdoptRef(CDB8ZManager::Get()->OpenRemoteBase(
                clients[size_t(i)].fManager.get(), VUUID(), VString(copy.c_str()), err));
            ASSERT_TRUE(clients[size_t(i)].fBase) << "round " << round << " client " << i;
        }
        // What the restarted server holds: every record acknowledged
        // before, and of each transaction all its records or none.
        const std::set<std::string> held = CustomerNames(*clients[0].fBase);
        for (const std::string& name : acknowledged)
            ASSERT_TRUE(held.count(name) == 1) << name << " was acknowledged but is gone (round " << round << ")";
        for (const auto& names : transactions) {
            const auto there =
                std::count_if(names.begin(), names.end(), [&](const std::string& n) { return held.count(n) == 1; });
            EXPECT_TRUE(there == 0 || there == long(names.size())) << names.front() << ": " << there << " of 3";
        }
        if (round == kRounds) {
            for (WritingClient& c : clients)
                c.fBase->Close();
            break;
        }

        std::atomic<int> saved{0};
        std::vector<std::thread> writers;
        for (int i = 0; i < kClients; ++i)
            writers.emplace_back(WriteUntilCut, std::ref(clients[size_t(i)]), round, i, std::ref(saved));
        // Killed at a moment of its own in each round, once writes flow.
        const auto started = std::chrono::steady_clock::now();
        while (saved.load() < kClients && std::chrono::steady_clock::now() - started < std::chrono::seconds(60))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution<int>(20, 250)(random)));
        EXPECT_GE(saved.load(), kClients) << "round " << round << ": the clients wrote little";
        ::kill(fServer->GetPID(), SIGKILL);
        EXPECT_EQ(fServer->WaitForExit(kServeTestStopMs), 128 + SIGKILL);
        for (std::thread& w : writers)
            w.join();
        for (WritingClient& c : clients) {
            acknowledged.insert(c.fAcknowledged.begin(), c.fAcknowledged.end());
            transactions.insert(transactions.end(), c.fTried.begin(), c.fTried.end());
            c.fBase->Close();
            c.fBase = nullptr;
        }
        for (void* c : fConnections)
            (void)closecomm(c);
        fConnections.clear();
        VErrorContext::Current().Clear();
        // The file as the killed server left it.
        EXPECT_EQ(db8z_CheckFileIntegrity(VString(data.c_str())), VE_OK) << "round " << round;
        VErrorContext::Current().Clear();
    }
    EXPECT_GT(acknowledged.size(), size_t(kClients * kRounds));
    for (void* c : fConnections)
        (void)closecomm(c);
    fConnections.clear();
    EXPECT_EQ(fServer->Terminate(kServeTestStopMs), 0);
}

// A product client (its own process) loads the first customer read-write
// and keeps it; a client of this process sees it locked and cannot save it;
// once the holder's process is killed (SIGKILL, nothing said) the server
// gives the lock back and the record is the other's, read-write.
TEST_F(ServedByTheExecutable, AKilledClientsLockGoesWithItsProcess)
{
    Write(fRoot / "Shop/Project/Sources/DatabaseMethods/onStartup.8zm",
          "Set read write([Customer])\nSelect all records([Customer])\nGo to first record([Customer])\n"
          "LOG EVENT(6;\"holding \"+[Customer]Name+Character of code(10))\n"
          "Delay process(Current process number;60*60*10)\n");
    ASSERT_TRUE(StartServer());
    testdaemon::Daemon holder({OVAK_8Z_EXE, "--headless", "--connect", Address()});
    std::string said;
    for (std::string line = holder.ReadLine(30000); !line.empty(); line = holder.ReadLine(30000))
        if (line.rfind("holding ", 0) == 0) {
            said = line;
            break;
        }
    ASSERT_EQ(said, "holding Ann");

    VRefPtr<V8ZDatabase_application> client;
    ASSERT_EQ(Connect(client), 0);
    V8ZNetworkManager toServer(client.Get(), true);
    VError err = VE_OK;
    fs::create_directories(fRoot / "CopyB");
    VRefPtr<CDB8ZBase> base =
        AdoptRef(CDB8ZManager::Get()->OpenRemoteBase(&toServer, VUUID(), VString((fRoot / "CopyB").c_str()), err));
    ASSERT_TRUE(base);
    VRefPtr<CDB8ZTable> customers = AdoptRef(base->RetainTable(1));
    VRefPtr<CDB8ZField> nameField = AdoptRef(customers->RetainFieldByName(VString("Name")));
    ASSERT_TRUE(nameField);
    VRefPtr<CDB8ZBaseContext> context = AdoptRef(base->NewContext());
    VRefPtr<CDB8ZRecord> seen = AdoptRef(customers->LoadRecord(1, DB8Z_Lock, context.Get(), err));
    ASSERT_TRUE(seen);
    EXPECT_TRUE(seen->IsReadOnly());
    EXPECT_NE(seen->GetLockOwner(), nullptr);
    EXPECT_EQ(seen->SetFieldValue(nameField->GetPosInRec(), VString("Not mine")), VE_OK);
    EXPECT_NE(seen->Save(), VE_OK);
    seen = nullptr;
    VErrorContext::Current().Clear();

    ::kill(holder.GetPID(), SIGKILL);
    bool mine = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!mine && std::chrono::steady_clock::now() < deadline) {
        seen = AdoptRef(customers->LoadRecord(1, DB8Z_Lock, context.Get(), err));
        mine = seen && !seen->IsReadOnly();
        if (!mine)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_TRUE(mine);
    ASSERT_EQ(seen->SetFieldValue(nameField->GetPosInRec(), VString("Anne")), VE_OK);
    EXPECT_EQ(seen->Save(), VE_OK);
    seen = nullptr;
    context = nullptr;
    VErrorContext::Current().Clear();
    base->Close();
    for (void* c : fConnections)
        (void)closecomm(c);
    fConnections.clear();
    EXPECT_EQ(fServer->Terminate(kServeTestStopMs), 0);
}

namespace {

// The next line of a product client that starts with the prefix (empty when
// none came in time); the lines before it are the client's own log.
std::string NextLineStarting(testdaemon::Daemon& inClient, const std::string& inPrefix)
{
    for (std::string line = inClient.ReadLine(30000); !line.empty(); line = inClient.ReadLine(30000))
        if (line.rfind(inPrefix, 0) == 0)
            return line;
    return std::string();
}

}   // namespace

// Two product clients, each a process of its own, told their part by a file
// and moved on by the files the test creates. B reads the first customer
// read-only;
// A loads it read-write, renames it and keeps it; B's next read has the new
// name and finds it locked by A's process (with A's alias), and B's save of
// it changes nothing; once A unloads it, B gets it read-write and saves it;
// A's next query finds B's name and A holds the record again; killed with
// SIGKILL, A's lock goes with it and B gets the record read-write.
TEST_F(ServedByTheExecutable, TwoProductClientsSeeEachOthersSavesAndLocks)
{
    const fs::path steps = fRoot / "steps";
    fs::create_directories(steps);
    const fs::path sources = fRoot / "Shop/Project/Sources";
    Write(sources / "Methods/Say.8zm", "LOG EVENT(6;$1+Character of code(10))\n");
    // Waits until the test created the step's file.
    Write(sources / "Methods/Step.8zm", "While (Test document(\"" + steps.string() +
                                            "/\"+$1)#1)\nDelay process(Current process number;2)\nEnd while\n");
    // "locked by <alias>|<process name>" or "free", for the current customer.
    Write(sources / "Methods/LockState.8zm",
          "$0:=\"free\"\nIf (Is record locked([Customer]))\nvTask:=0\nvAlias:=\"\"\nvUser:=\"\"\nvProcess:=\"\"\n"
          "Locked record information([Customer];vTask;vAlias;vUser;vProcess)\n"
          "$0:=\"locked by \"+vAlias+\"|\"+vProcess\nEnd if\n");
    Write(sources / "Methods/ClientA.8zm",
          "Set user alias(\"desk A\")\nSet read write([Customer])\n"
          "Query records([Customer];[Customer]Name;=;\"Ann\")\nSay(\"A holds \"+[Customer]Name+\", \"+LockState)\n"
          "[Customer]Name:=\"Anne\"\nSave current record([Customer])\nSay(\"A saved \"+[Customer]Name)\n"
          "Step(\"a1\")\nUnload current record([Customer])\nSay(\"A released\")\n"
          "Step(\"a2\")\nQuery records([Customer];[Customer]Name;=;\"Bea\")\n"
          "Say(\"A holds \"+[Customer]Name+\", \"+LockState)\nStep(\"never\")\n");
    Write(sources / "Methods/ClientB.8zm",
          "Set read only([Customer])\nQuery records([Customer];[Customer]Name;=;\"Ann\")\n"
          "Say(\"B reads \"+[Customer]Name)\n"
          "Step(\"b1\")\nSet read write([Customer])\nReload current record([Customer])\nSay(\"B reads "
          "\"+[Customer]Name+\", \"+LockState)\n"
          "[Customer]Name:=\"Not B's\"\nSave current record([Customer])\nReload current record([Customer])\n"
          "Say(\"B after its save \"+[Customer]Name)\n"
          "Step(\"b2\")\nReload current record([Customer])\nSay(\"B reads \"+[Customer]Name+\", \"+LockState)\n"
          "[Customer]Name:=\"Bea\"\nSave current record([Customer])\nUnload current record([Customer])\n"
          "Say(\"B saved Bea\")\n"
          "Step(\"b3\")\n$tries:=0\nReload current record([Customer])\n"
          "While (Is record locked([Customer]) & ($tries<600))\nDelay process(Current process number;2)\n"
          "$tries:=$tries+1\nReload current record([Customer])\nEnd while\n"
          "Say(\"B reads \"+[Customer]Name+\", \"+LockState)\n");
    const fs::path role = fRoot / "role.txt";
    Write(sources / "DatabaseMethods/onStartup.8zm",
          "If (Document to text(\"" + role.string() + "\")=\"A\")\nClientA\nElse\nClientB\nEnd if\n");
    ASSERT_TRUE(StartServer());
    auto step = [&](const char* inName) { Write(steps / inName, "go"); };

    Write(role, "B");
    testdaemon::Daemon b({OVAK_8Z_EXE, "--headless", "--connect", Address()});
    EXPECT_EQ(NextLineStarting(b, "B "), "B reads Ann");
    Write(role, "A");
    testdaemon::Daemon a({OVAK_8Z_EXE, "--headless", "--connect", Address()});
    EXPECT_EQ(NextLineStarting(a, "A "), "A holds Ann, free");
    EXPECT_EQ(NextLineStarting(a, "A "), "A saved Anne");

    // B, connected all along, reads A's save and meets A's lock.
    step("b1");
    EXPECT_EQ(NextLineStarting(b, "B "), "B reads Anne, locked by desk A|Main process");
    EXPECT_EQ(NextLineStarting(b, "B "), "B after its save Anne");
    step("a1");
    EXPECT_EQ(NextLineStarting(a, "A "), "A released");
    step("b2");
    EXPECT_EQ(NextLineStarting(b, "B "), "B reads Anne, free");
    EXPECT_EQ(NextLineStarting(b, "B "), "B saved Bea");
    step("a2");
    EXPECT_EQ(NextLineStarting(a, "A "), "A holds Bea, free");

    // A's process dies holding the record: the server gives its lock back.
    ::kill(a.GetPID(), SIGKILL);
    EXPECT_EQ(a.WaitForExit(kServeTestStopMs), 128 + SIGKILL);
    step("b3");
    EXPECT_EQ(NextLineStarting(b, "B "), "B reads Bea, free");
    EXPECT_EQ(b.WaitForExit(15000), 0);
    EXPECT_EQ(fServer->Terminate(kServeTestStopMs), 0);
}

// Two product clients, each a process of its own: A loads Ann read-write
// and makes her current again and again (the same query twice, a save, a
// query that finds her); B, after each of A's steps, finds her locked by A
// (its save changes nothing) until A unloads her; then B holds her and its
// save is stored, A's save before it kept.
TEST_F(ServedByTheExecutable, ARecordStaysLockedWhileItsHolderQueriesItAgain)
{
    const fs::path steps = fRoot / "steps";
    fs::create_directories(steps);
    const fs::path sources = fRoot / "Shop/Project/Sources";
    Write(sources / "Methods/Say.8zm", "LOG EVENT(6;$1+Character of code(10))\n");
    Write(sources / "Methods/Step.8zm", "While (Test document(\"" + steps.string() +
                                            "/\"+$1)#1)\nDelay process(Current process number;2)\nEnd while\n");
    Write(sources / "Methods/LockState.8zm",
          "$0:=\"free\"\nIf (Is record locked([Customer]))\nvTask:=0\nvAlias:=\"\"\nvUser:=\"\"\nvProcess:=\"\"\n"
          "Locked record information([Customer];vTask;vAlias;vUser;vProcess)\n"
          "$0:=\"locked by \"+vAlias+\"|\"+vProcess\nEnd if\n");
    const std::string queryAnn = "Query records([Customer];[Customer]Name;=;\"Ann\")\n";
    Write(sources / "Methods/ClientA.8zm",
          "Set user alias(\"desk A\")\nSet read write([Customer])\n" + queryAnn +
              "Say(\"A holds \"+[Customer]Name+\", \"+LockState)\n"
              "Step(\"a1\")\n" +
              queryAnn +
              "Say(\"A queried again, \"+LockState)\n"
              "Step(\"a2\")\n" +
              queryAnn +
              "Say(\"A queried twice, \"+LockState)\n"
              "Step(\"a3\")\n[Customer]City:=\"A's city\"\nSave current record([Customer])\n"
              "Say(\"A saved, OK \"+Value to text(OK))\n"
              "Step(\"a4\")\nQuery records([Customer];[Customer]City;=;\"A's city\")\n"
              "Say(\"A found \"+[Customer]Name+\" again, \"+LockState)\n"
              "Step(\"a5\")\nUnload current record([Customer])\nSay(\"A released\")\nStep(\"never\")\n");
    // B's try: read-write, the query, who holds Ann and her city, a save of
    // its own city, and Ann unloaded again.
    Write(sources / "Methods/TryB.8zm", "Set read write([Customer])\n" + queryAnn +
                                            "Say(\"B \"+$1+\": \"+LockState+\", [\"+[Customer]City+\"]\")\n"
                                            "[Customer]City:=\"B's city\"\nSave current record([Customer])\n"
                                            "Unload current record([Customer])\n");
    std::string clientB = "Say(\"B ready\")\n";
    for (const char* name : {"b1", "b2", "b3", "b4", "b5", "b6"})
        clientB += std::string("Step(\"") + name + "\")\nTryB(\"" + name + "\")\n";
    clientB += "Set read only([Customer])\n" + queryAnn + "Say(\"B reads [\"+[Customer]City+\"]\")\n";
    Write(sources / "Methods/ClientB.8zm", clientB);
    const fs::path role = fRoot / "role.txt";
    Write(sources / "DatabaseMethods/onStartup.8zm",
          "If (Document to text(\"" + role.string() + "\")=\"A\")\nClientA\nElse\nClientB\nEnd if\n");
    ASSERT_TRUE(StartServer());
    auto step = [&](const char* inName) { Write(steps / inName, "go"); };

    Write(role, "B");
    testdaemon::Daemon b({OVAK_8Z_EXE, "--headless", "--connect", Address()});
    // B has read its part before A's is written.
    ASSERT_EQ(NextLineStarting(b, "B "), "B ready");
    Write(role, "A");
    testdaemon::Daemon a({OVAK_8Z_EXE, "--headless", "--connect", Address()});
    EXPECT_EQ(NextLineStarting(a, "A "), "A holds Ann, free");
    step("b1");
    EXPECT_EQ(NextLineStarting(b, "B "), "B b1: locked by desk A|Main process, []");
    const char* const aSays[] = {"A queried again, free", "A queried twice, free", "A saved, OK 1",
                                 "A found Ann again, free"};
    const char* const bSays[] = {"B b2: locked by desk A|Main process, []", "B b3: locked by desk A|Main process, []",
                                 "B b4: locked by desk A|Main process, [A's city]",
                                 "B b5: locked by desk A|Main process, [A's city]"};
    for (int n = 0; n < 4; ++n) {
        step(("a" + std::to_string(n + 1)).c_str());
        EXPECT_EQ(NextLineStarting(a, "A "), aSays[n]);
        step(("b" + std::to_string(n + 2)).c_str());
        EXPECT_EQ(NextLineStarting(b, "B "), bSays[n]);
    }
    step("a5");
    EXPECT_EQ(NextLineStarting(a, "A "), "A released");
    step("b6");
    EXPECT_EQ(NextLineStarting(b, "B "), "B b6: free, [A's city]");
    EXPECT_EQ(NextLineStarting(b, "B "), "B reads [B's city]");
    EXPECT_EQ(b.WaitForExit(15000), 0);
    ::kill(a.GetPID(), SIGKILL);
    (void)a.WaitForExit(kServeTestStopMs);
    EXPECT_EQ(fServer->Terminate(kServeTestStopMs), 0);
}

// A remote administration client (the monitor's client tool) watching the
// served executable: its model gets the server's values, its own user row
// and the server's processes, which the server's timer process samples.
TEST_F(ServedByTheExecutable, ARemoteAdministrationClientFollowsTheServedDatabase)
{
    ASSERT_TRUE(StartServer());
    testdaemon::Daemon client({OVAK_MONITOR_CLIENT, Address(), (fRoot / "ClientLogs").string(), "watch"});
    ASSERT_TRUE(client.IsRunning());
    std::string last;
    bool caughtUp = false;
    for (std::string line = client.ReadLine(30000); !line.empty(); line = client.ReadLine(30000)) {
        if (line == "caught-up") {
            caughtUp = true;
            break;
        }
        last = line;
    }
    EXPECT_TRUE(caughtUp) << last;
    EXPECT_EQ(client.WaitForExit(15000), 0);
    EXPECT_EQ(fServer->Terminate(kServeTestStopMs), 0);
}

// The same client whose monitor runs where a remote client application's
// does, in its controller's timer process beside the service connection,
// while two other clients are connected: its model lists the three users
// and the server's processes.
TEST_F(ServedByTheExecutable, ARemoteClientsTimerProcessFeedsItsAdministrationModel)
{
    Write(fRoot / "Shop/Project/Sources/DatabaseMethods/onStartup.8zm",
          "LOG EVENT(6;\"ready\"+Character of code(10))\nDelay process(Current process number;60*60*10)\n");
    ASSERT_TRUE(StartServer());
    testdaemon::Daemon first({OVAK_8Z_EXE, "--headless", "--connect", Address()});
    ASSERT_EQ(NextLineStarting(first, "ready"), "ready");
    testdaemon::Daemon second({OVAK_8Z_EXE, "--headless", "--connect", Address()});
    ASSERT_EQ(NextLineStarting(second, "ready"), "ready");
    testdaemon::Daemon client({OVAK_MONITOR_CLIENT, Address(), (fRoot / "ClientLogs").string(), "controller", "3"});
    ASSERT_TRUE(client.IsRunning());
    std::string last;
    bool caughtUp = false;
    for (std::string line = client.ReadLine(30000); !line.empty(); line = client.ReadLine(30000)) {
        if (line == "caught-up") {
            caughtUp = true;
            break;
        }
        last = line;
    }
    EXPECT_TRUE(caughtUp) << last;
    EXPECT_EQ(client.WaitForExit(15000), 0);
    (void)first.Terminate();
    (void)second.Terminate();
    EXPECT_EQ(fServer->Terminate(kServeTestStopMs), 0);
}

// A built server (a bundle of the product's executable whose build settings
// give the built clients it serves, with its certificate beside the packed
// project) and an older built client of this process: the client fetches
// the description and the archive from the bundle's Upgrade8ZClient folder
// over TLS, unpacks it and hands over; a client of the served version just
// connects.
TEST_F(ServedByTheExecutable, ABuiltServerUpgradesItsOlderBuiltClients)
{
    // The bundle: the executable itself, its resources shared with the
    // build's, build settings of version 5 serving 5 to 5.
    const fs::path built = fRoot / "Built";
    const fs::path exe = fs::canonical(OVAK_8Z_EXE);
    const fs::path devRoot = exe.parent_path().parent_path();
    fs::create_directories(built / "bin");
    std::error_code ec;
    fs::create_hard_link(exe, built / "bin/8z", ec);
    if (ec)
        fs::copy_file(exe, built / "bin/8z");
    fs::create_directory_symlink(exe.parent_path() / "fonts", built / "bin/fonts");
    for (const char* folder : {"Resources", "Components", "Extensions"})
        fs::create_directory_symlink(devRoot / folder, built / folder);
    std::string plist;
    {
        std::ifstream in(devRoot / "Info.plist", std::ios::binary);
        plist.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const size_t dict = plist.find("<dict>");
    ASSERT_NE(dict, std::string::npos);
    plist.insert(dict + 6, "<key>BuildCurrentVers</key><integer>5</integer><key>BuildRangeVersMin</key>"
                           "<integer>5</integer><key>BuildRangeVersMax</key><integer>5</integer>");
    Write(built / "Info.plist", plist);
    // TLS: the certificate and key beside the packed project, trusted here.
    ASSERT_TRUE(nettest::MakeTestCertificate(fRoot));
    const char* oldTrust = std::getenv("SSL_CERT_FILE");
    const std::string savedTrust = oldTrust != nullptr ? oldTrust : "";
    ::setenv("SSL_CERT_FILE", (fRoot / "cert.pem").c_str(), 1);
    // The new client on the server, described with its digest.
    const fs::path source = fRoot / "NewClient";
    Write(source / "bin/8z", "the new client");
    fs::create_directories(built / "Upgrade8ZClient");
    {
        VArchiveStreamWrapper writer;
        VFile archive(VFilePath(VString((built / "Upgrade8ZClient/client.8zarchive").c_str())));
        writer.SetDestinationFile(&archive);
        writer.SetRelativeFolderSource(VFilePath(VString((source.string() + "/").c_str())));
        VFolder folder(VFilePath(VString((source.string() + "/").c_str())));
        ASSERT_EQ(writer.AddFolder(&folder), VE_OK);
        ASSERT_EQ(writer.Proceed(), VE_OK);
    }
    std::string bytes;
    {
        std::ifstream in(built / "Upgrade8ZClient/client.8zarchive", std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    Write(built / "Upgrade8ZClient/info.json",
          R"({"macUpdate": "client.8zarchive", "sha256": ")" +
              VDigest::GetHexa(VDigest::kSHA256, bytes.data(), bytes.size()).ToStdString() + R"("})");

    WriteSettings("");
    std::vector<std::string> args = ServeArgs(fRoot / "Data/Shop.8ZD", true);
    args[0] = (built / "bin/8z").string();
    fServer = std::make_unique<testdaemon::Daemon>(args);
    for (std::string line = fServer->ReadLine(15000); !line.empty(); line = fServer->ReadLine(15000))
        if (line.rfind("Serving ", 0) == 0) {
            fServingLine = line;
            break;
        }
    ASSERT_EQ(fServingLine, "Serving Shop on 127.0.0.1:" + std::to_string(fPort) + " (TLS)");

    struct RecordingHandOver : IClientUpgradeHandOver {
        bool UpgradeUpdaterTool() override { return true; }
        EHandOver HandOver(const VFilePath& inNewClient, const VFilePath&, VProgressIndicator*) override
        {
            std::ifstream in(fs::path(inNewClient.GetPath().ToStdString()) / "bin/8z", std::ios::binary);
            fUnpacked.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            return kHandOver_Ready;
        }
        void Quit() override { ++fQuits; }
        std::string fUnpacked;
        int fQuits = 0;
    } handOver;
    clientserver_SetClientUpgradeHandOver(&handOver);
    const fs::path upgrade = fRoot / "ClientUpgrade";
    clientserver_SetClientFolderResolver([&upgrade](int32_t inKind, bool inCreate) -> VFolder* {
        if (inKind != 17)
            return nullptr;
        if (inCreate)
            fs::create_directories(upgrade);
        return fs::exists(upgrade) ? new VFolder(VFilePath(VString((upgrade.string() + "/").c_str()))) : nullptr;
    });
    V8ZBuiltClientSignature older;
    older.fCurrentVersion = 4;
    older.fNoQueryForUpgrade = true;
    clientserver_SetBuiltClientSignature(older);
    VRefPtr<V8ZDatabase_application> client;
    EXPECT_EQ(Connect(client), kConnect_ClientReplaced);
    EXPECT_EQ(handOver.fUnpacked, "the new client");
    EXPECT_EQ(handOver.fQuits, 1);
    // A client of the served version connects as any other.
    V8ZBuiltClientSignature current;
    current.fCurrentVersion = 5;
    clientserver_SetBuiltClientSignature(current);
    VRefPtr<V8ZDatabase_application> second;
    EXPECT_EQ(Connect(second), 0);

    clientserver_SetBuiltClientSignature(V8ZBuiltClientSignature());
    clientserver_SetClientFolderResolver(nullptr);
    clientserver_SetClientUpgradeHandOver(nullptr);
    if (oldTrust != nullptr)
        ::setenv("SSL_CERT_FILE", savedTrust.c_str(), 1);
    else
        ::unsetenv("SSL_CERT_FILE");
    for (void* c : fConnections)
        (void)closecomm(c);
    fConnections.clear();
    EXPECT_EQ(fServer->Terminate(kServeTestStopMs), 0);
}

namespace {

// A shortcut file holding a login, readable by its owner only unless asked.
std::string WriteShortcut(const fs::path& inPath, const std::string& inAttributes, bool inPrivate = true)
{
    Write(inPath, "<database_shortcut " + inAttributes + "/>\n");
    fs::permissions(inPath,
                    inPrivate ? fs::perms::owner_read | fs::perms::owner_write
                              : fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                    fs::perms::others_read,
                    fs::perm_options::replace);
    return inPath.string();
}

}   // namespace

// The Designer and a clerk have passwords. The server opens the database
// with the login of the shortcut file named after it (no dialog) and serves
// it over TLS; a product client logs in with the clerk's password from its
// shortcut file (naming the server, or beside --connect) and reads the
// server's first customer. A wrong password is refused, and so is a
// shortcut whose password others may read.
TEST_F(ServedByTheExecutable, ADatabaseWithPasswordsIsServedAndLoggedIntoOverTLS)
{
    Write(fRoot / "Data/Settings/directory.json",
          std::string("{\"users\": {\"designer\": {\"password\": \"dFmpQGuqk1Xfqozex/ofFg==\"}, ") +
              "\"Clerk\": {\"password\": \"r2pprICQXM5Be/ZxsQsq2Q==\"}}}\n");
    ASSERT_TRUE(nettest::MakeTestCertificate(fRoot));
    const char* oldTrust = std::getenv("SSL_CERT_FILE");
    const std::string savedTrust = oldTrust != nullptr ? oldTrust : "";
    ::setenv("SSL_CERT_FILE", (fRoot / "cert.pem").c_str(), 1);
    WriteSettings("");

    // Without a login the server cannot open the database: it says so and ends.
    {
        testdaemon::Daemon alone(ServeArgs(fRoot / "Data/Shop.8ZD", true));
        EXPECT_EQ(alone.WaitForExit(30000), 3);
    }
    std::vector<std::string> args = ServeArgs(fRoot / "Data/Shop.8ZD", true);
    args.push_back(WriteShortcut(fRoot / "Server.8ZLink", "user_name=\"Designer\" password=\"boss\""));
    fServer = std::make_unique<testdaemon::Daemon>(args);
    for (std::string line = fServer->ReadLine(30000); !line.empty(); line = fServer->ReadLine(30000))
        if (line.rfind("Serving ", 0) == 0) {
            fServingLine = line;
            break;
        }
    ASSERT_EQ(fServingLine, "Serving Shop on 127.0.0.1:" + std::to_string(fPort) + " (TLS)");

    const std::string server = "server_path=\"" + Address() + "\" server_database_name=\"Shop\" is_remote=\"true\" ";
    const struct {
        const char* fName;
        std::vector<std::string> fArgs;
        int fStatus;
    } kClients[] = {
        {"a shortcut naming the server",
         {WriteShortcut(fRoot / "Clerk.8ZLink", server + "user_name=\"Clerk\" password=\"clerk-pw\"")},
         0},
        {"--connect with a shortcut's login",
         {"--connect", Address(), WriteShortcut(fRoot / "Login.8ZLink", "user_name=\"Clerk\" password=\"clerk-pw\"")},
         0},
        {"a wrong password",
         {WriteShortcut(fRoot / "Wrong.8ZLink", server + "user_name=\"Clerk\" password=\"Clerk-pw\"")},
         3},
        {"a shortcut others may read",
         {WriteShortcut(fRoot / "Open.8ZLink", server + "user_name=\"Clerk\" password=\"clerk-pw\"", false)},
         3},
    };
    int saved = 0;
    for (const auto& c : kClients) {
        SCOPED_TRACE(c.fName);
        std::vector<std::string> clientArgs = {OVAK_8Z_EXE, "--headless"};
        clientArgs.insert(clientArgs.end(), c.fArgs.begin(), c.fArgs.end());
        testdaemon::Daemon client(clientArgs);
        const std::string read = NextLineStarting(client, "client: ");
        if (c.fStatus == 0) {
            EXPECT_EQ(read, "client: " + std::to_string(1 + saved) + " customers, first Ann");
            ++saved;
        } else {
            EXPECT_EQ(read, "");
        }
        EXPECT_EQ(client.WaitForExit(30000), c.fStatus);
    }
    if (oldTrust != nullptr)
        ::setenv("SSL_CERT_FILE", savedTrust.c_str(), 1);
    else
        ::unsetenv("SSL_CERT_FILE");
    EXPECT_EQ(fServer->Terminate(kServeTestStopMs), 0);
}

namespace {

// The users of the tests below: the Designer's password is "boss", the
// clerk's "clerk-pw".
const char* const kUsersWithPasswords = "{\"users\": {\"designer\": {\"password\": \"dFmpQGuqk1Xfqozex/ofFg==\"}, "
                                        "\"Clerk\": {\"password\": \"r2pprICQXM5Be/ZxsQsq2Q==\"}}}\n";

// The lines a server printed until it said it serves (that line last) or
// ended.
std::vector<std::string> LinesUntilServing(testdaemon::Daemon& inServer)
{
    std::vector<std::string> lines;
    for (std::string line = inServer.ReadLine(30000); !line.empty(); line = inServer.ReadLine(30000)) {
        lines.push_back(line);
        if (line.rfind("Serving ", 0) == 0)
            break;
    }
    return lines;
}

bool AnyLineHolds(const std::vector<std::string>& inLines, const std::string& inText)
{
    return std::any_of(inLines.begin(), inLines.end(),
                       [&](const std::string& inLine) { return inLine.find(inText) != std::string::npos; });
}

}   // namespace

// A packed project served with its users where the README puts them: in
// "Settings/directory.json" beside the archive (the package of a packed
// project, as its certificate and settings are), or a bundle's
// "Database/Settings". The server takes the Designer's login from its
// shortcut and serves over TLS; a client without a login, and one with a
// wrong password, is refused; the right password gets in.
TEST_F(ServedByTheExecutable, APackedProjectsUsersBesideItsArchiveAreChecked)
{
    ASSERT_TRUE(nettest::MakeTestCertificate(fRoot));
    const char* oldTrust = std::getenv("SSL_CERT_FILE");
    const std::string savedTrust = oldTrust != nullptr ? oldTrust : "";
    ::setenv("SSL_CERT_FILE", (fRoot / "cert.pem").c_str(), 1);
    WriteSettings("");
    // The bundle's layout: the archive, its settings, its data folder and
    // its certificate in one "db" folder.
    fs::create_directories(fRoot / "db");
    for (const char* file : {"Shop.8ZZ", "cert.pem", "key.pem"})
        fs::copy_file(fRoot / file, fRoot / "db" / file);
    const struct {
        const char* fName;
        fs::path fArchive, fUsers, fData;
    } kLayouts[] = {
        {"Settings beside the archive", fRoot / "Shop.8ZZ", fRoot / "Settings/directory.json", fRoot / "Data/Shop.8ZD"},
        {"a bundle's layout", fRoot / "db/Shop.8ZZ", fRoot / "db/Settings/directory.json", fRoot / "db/Data/data.8ZD"},
    };
    const std::string login = "user_name=\"Designer\" password=\"boss\"";
    const struct {
        const char* fName;
        std::vector<std::string> fArgs;
        int fStatus;
    } kClients[] = {
        {"no login", {"--connect", Address()}, 3},
        {"a wrong password",
         {"--connect", Address(), WriteShortcut(fRoot / "Wrong.8ZLink", "user_name=\"Designer\" password=\"Boss\"")},
         3},
        {"the Designer's password", {"--connect", Address(), WriteShortcut(fRoot / "Login.8ZLink", login)}, 0},
    };
    for (const auto& layout : kLayouts) {
        SCOPED_TRACE(layout.fName);
        Write(layout.fUsers, kUsersWithPasswords);
        fServer = std::make_unique<testdaemon::Daemon>(
            std::vector<std::string>{OVAK_8Z_EXE, "--serve", layout.fArchive.string(), "--data", layout.fData.string(),
                                     "--create-data", WriteShortcut(fRoot / "Server.8ZLink", login)},
            true);
        const std::vector<std::string> lines = LinesUntilServing(*fServer);
        ASSERT_FALSE(lines.empty());
        ASSERT_EQ(lines.back(), "Serving Shop on 127.0.0.1:" + std::to_string(fPort) + " (TLS)");
        EXPECT_FALSE(AnyLineHolds(lines, "without passwords"));
        int saved = 0;
        for (const auto& c : kClients) {
            SCOPED_TRACE(c.fName);
            std::vector<std::string> clientArgs = {OVAK_8Z_EXE, "--headless"};
            clientArgs.insert(clientArgs.end(), c.fArgs.begin(), c.fArgs.end());
            testdaemon::Daemon client(clientArgs);
            const std::string read = NextLineStarting(client, "client: ");
            if (c.fStatus == 0) {
                EXPECT_EQ(read, "client: " + std::to_string(1 + saved) + " customers, first Ann");
                ++saved;
            } else {
                EXPECT_EQ(read, "");
            }
            EXPECT_EQ(client.WaitForExit(30000), c.fStatus);
        }
        EXPECT_EQ(fServer->Terminate(kServeTestStopMs), 0);
        fServer.reset();
    }
    if (oldTrust != nullptr)
        ::setenv("SSL_CERT_FILE", savedTrust.c_str(), 1);
    else
        ::unsetenv("SSL_CERT_FILE");
}

// What a server says of its users as it starts: a shortcut whose user or
// password the database does not know, and users with passwords it has no
// TLS for, keep it from serving (status 3, a line saying why); a database
// whose Designer has no password is served, and says so in a line and in
// its log.
TEST_F(ServedByTheExecutable, AServerSaysWhatItKnowsOfItsUsersAsItStarts)
{
    WriteSettings("");
    const struct {
        const char* fName;
        const char* fUsers;   // null: no directory file
        std::string fShortcut;
        int fStatus;   // -1: serves
        const char* fLine;
    } kCases[] = {
        {"a password for a Designer without one", nullptr, "user_name=\"Designer\" password=\"boss\"", 3,
         "is none of its users with that password"},
        {"a user the database does not have", nullptr, "user_name=\"Nobody\" password=\"\"", 3, "(user \"Nobody\")"},
        {"a wrong password for a user it has", kUsersWithPasswords, "user_name=\"Clerk\" password=\"boss\"", 3,
         "The user name or the password is not valid"},
        {"passwords and no certificate", kUsersWithPasswords, "user_name=\"Designer\" password=\"boss\"", 3,
         "go over TLS only"},
        {"no passwords and no shortcut", nullptr, "", -1, "Shop is served without passwords"},
        {"no passwords and the Designer's empty one", nullptr, "user_name=\"Designer\" password=\"\"", -1,
         "Shop is served without passwords"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.fName);
        fs::remove_all(fRoot / "Settings");
        if (c.fUsers != nullptr)
            Write(fRoot / "Settings/directory.json", c.fUsers);
        std::vector<std::string> args = ServeArgs(fRoot / "Data/Shop.8ZD", true);
        if (!c.fShortcut.empty())
            args.push_back(WriteShortcut(fRoot / "Server.8ZLink", c.fShortcut));
        testdaemon::Daemon server(args, true);
        const std::vector<std::string> lines = LinesUntilServing(server);
        if (c.fStatus >= 0) {
            EXPECT_TRUE(AnyLineHolds(lines, c.fLine)) << ::testing::PrintToString(lines);
            EXPECT_FALSE(lines.empty() || lines.back().rfind("Serving ", 0) == 0);
            EXPECT_EQ(server.WaitForExit(30000), c.fStatus);
            continue;
        }
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), "Serving Shop on 127.0.0.1:" + std::to_string(fPort));
        // The line follows on the standard output, and the same in the log
        // (on the standard error of a headless run).
        std::vector<std::string> after = lines;
        for (std::string line = server.ReadLine(10000); !line.empty(); line = server.ReadLine(10000)) {
            after.push_back(line);
            if (std::count_if(after.begin(), after.end(), [&](const std::string& inLine) {
                    return inLine.find(c.fLine) != std::string::npos;
                }) == 2)
                break;
        }
        EXPECT_NE(std::find_if(after.begin(), after.end(),
                               [&](const std::string& inLine) { return inLine.rfind(c.fLine, 0) == 0; }),
                  after.end())
            << ::testing::PrintToString(after);
        EXPECT_NE(std::find_if(after.begin(), after.end(),
                               [&](const std::string& inLine) {
                                   return inLine.find("WARNING") != std::string::npos &&
                                          inLine.find(c.fLine) != std::string::npos;
                               }),
                  after.end())
            << ::testing::PrintToString(after);
        EXPECT_EQ(server.Terminate(kServeTestStopMs), 0);
    }
}

// A product client holds the first customer and is stopped (SIGSTOP): its
// machine still answers TCP, but its keep-alives stop, and the server drops
// it once the network time-out of its settings passed (one minute, the
// shortest); another client then gets the record read-write.
TEST_F(ServedByTheExecutable, AStoppedClientsLockIsReleasedWithinTheTimeOut)
{
    Write(fRoot / "Shop/Project/Sources/DatabaseMethods/onStartup.8zm",
          "Set read write([Customer])\nSelect all records([Customer])\nGo to first record([Customer])\n"
          "LOG EVENT(6;\"holding \"+[Customer]Name+Character of code(10))\n"
          "Delay process(Current process number;60*60*10)\n");
    WriteSettings("", "", "<client_server connections_timeout=\"1\"/>");
    ASSERT_TRUE(RestartServer(true));
    testdaemon::Daemon holder({OVAK_8Z_EXE, "--headless", "--connect", Address()});
    ASSERT_EQ(NextLineStarting(holder, "holding "), "holding Ann");
    // Its keep-alives go on its service connection, which its controller
    // registers once the database is open (the server logs it).
    bool registered = false;
    for (std::string line = fServer->ReadLine(30000); !registered && !line.empty(); line = fServer->ReadLine(30000))
        registered = line.find("8Z server, service connection registered") != std::string::npos;
    ASSERT_TRUE(registered);

    VRefPtr<V8ZDatabase_application> client;
    ASSERT_EQ(Connect(client), 0);
    V8ZNetworkManager toServer(client.Get(), true);
    VError err = VE_OK;
    fs::create_directories(fRoot / "CopyB");
    VRefPtr<CDB8ZBase> base =
        AdoptRef(CDB8ZManager::Get()->OpenRemoteBase(&toServer, VUUID(), VString((fRoot / "CopyB").c_str()), err));
    ASSERT_TRUE(base);
    VRefPtr<CDB8ZTable> customers = AdoptRef(base->RetainTable(1));
    VRefPtr<CDB8ZBaseContext> context = AdoptRef(base->NewContext());
    VRefPtr<CDB8ZRecord> seen = AdoptRef(customers->LoadRecord(1, DB8Z_Lock, context.Get(), err));
    ASSERT_TRUE(seen);
    EXPECT_TRUE(seen->IsReadOnly());
    EXPECT_NE(seen->GetLockOwner(), nullptr);
    seen = nullptr;
    VErrorContext::Current().Clear();

    ::kill(holder.GetPID(), SIGSTOP);
    const auto stopped = std::chrono::steady_clock::now();
    bool mine = false;
    // One minute, and a margin for a loaded machine.
    while (!mine && std::chrono::steady_clock::now() - stopped < std::chrono::seconds(90)) {
        seen = AdoptRef(customers->LoadRecord(1, DB8Z_Lock, context.Get(), err));
        mine = seen && !seen->IsReadOnly();
        if (!mine)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        VErrorContext::Current().Clear();
    }
    const auto waited = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - stopped);
    EXPECT_TRUE(mine) << waited.count() << " s";
    // Dropped a time-out after the last keep-alive it sent, which came
    // before it stopped.
    EXPECT_LE(waited.count(), 65);
    ::kill(holder.GetPID(), SIGKILL);
    ::kill(holder.GetPID(), SIGCONT);
    (void)holder.WaitForExit(kServeTestStopMs);
    seen = nullptr;
    context = nullptr;
    VErrorContext::Current().Clear();
    base->Close();
    for (void* c : fConnections)
        (void)closecomm(c);
    fConnections.clear();
    EXPECT_EQ(fServer->Terminate(kServeTestStopMs), 0);
}
