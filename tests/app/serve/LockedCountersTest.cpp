// Many product clients ("--headless --connect", each a process of its own)
// against one served executable ("--serve" on 127.0.0.1 at a port the test
// reserves), each adding one to one of three shared counter records, only
// while it holds the record's lock: read-write, the query by name, the wait
// with "Reload current record" while "Is record locked", then the counter
// plus one saved (every other increment inside a transaction started once
// the lock is held), and the record unloaded. Each client says which value
// it tried and which the server acknowledged. The server is killed once
// (SIGKILL) while the first clients run and is started again on its data
// file for a second round of clients. Every value is acknowledged once at
// most, every acknowledged one is in the final counts, and a counter ends
// above its acknowledged increments only by those the kill left unanswered.
//
// The counts come from the environment when the full-size run of
// scripts/locked-counters.sh sets them: OVAK_COUNTERS_CLIENTS (per round) and
// OVAK_COUNTERS_INCREMENTS (per client). A second case starts each
// transaction before the query. Under its lock a client also queries the
// customer record the counter's last holder made (another client's
// committed record): it is always found.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/TestDaemon.h"
#include "tests/support/TestPorts.h"

namespace fs = std::filesystem;

namespace lockedcounters {

void Write(const fs::path& inPath, const std::string& inText)
{
    fs::create_directories(inPath.parent_path());
    std::ofstream(inPath, std::ios::binary) << inText;
}

// Every inName in ioText replaced by inValue.
void Replace(std::string& ioText, const std::string& inName, const std::string& inValue)
{
    for (size_t at = ioText.find(inName); at != std::string::npos; at = ioText.find(inName, at + inValue.size()))
        ioText.replace(at, inName.size(), inValue);
}

int FromEnvironment(const char* inName, int inDefault)
{
    const char* text = std::getenv(inName);
    const int n = text != nullptr ? std::atoi(text) : 0;
    return n > 0 ? n : inDefault;
}

constexpr int kCounters = 3;

// What the clients said, gathered from all of them.
struct Tally {
    std::mutex fLock;
    std::map<std::string, std::multiset<int>> fAcknowledged;   // counter -> values
    std::map<std::string, int> fTried;                         // counter -> saves tried
    std::map<std::string, int> fFinal;                         // counter -> value read at the end
    std::atomic<int> fAcknowledgedCount{0};
    std::atomic<int> fDone{0};
    std::atomic<bool> fKilled{false};
    std::vector<std::string> fMissing;                                    // customers not found while the server ran
    int fRound = 1;                                                       // the round whose clients run
    std::map<std::pair<std::string, int>, std::vector<int>> fAckRounds;   // (counter, value) -> rounds
    std::set<std::string> fErrors;   // what the clients' methods stopped on, while the server ran
    int fBusyStops = 0;              // clients stopped by the busy time-out, while the server ran
    void Take(const std::string& inLine)
    {
        // The errors a method stopped on (the connection's own are the
        // kill's), without their time. A transaction that waited past the
        // busy time-out for the data file's write lock (the many clients'
        // transactions take it in turn) stops its client with an error and
        // changes nothing: such a client is counted, not failed.
        if (inLine.find("\tERROR\t'HDLS'") != std::string::npos &&
            inLine.find(" in the method ") != std::string::npos && !fKilled.load()) {
            std::lock_guard<std::mutex> lock(fLock);
            if (inLine.find("[8ZRT 1009]") != std::string::npos)
                ++fBusyStops;
            else if (fErrors.size() < 10)
                fErrors.insert(inLine.substr(inLine.find('\t') + 1));
        }
        // A query whose record cannot be read stops the client's method
        // with this error in its log.
        if (inLine.find("[dbmg 1016]") != std::string::npos && !fKilled.load()) {
            std::lock_guard<std::mutex> lock(fLock);
            fMissing.push_back(inLine);
            return;
        }
        std::istringstream words(inLine);
        std::string what, counter;
        int value = 0;
        words >> what >> counter >> value;
        std::lock_guard<std::mutex> lock(fLock);
        if (what == "try") {
            ++fTried[counter];
        } else if (what == "ack") {
            fAcknowledged[counter].insert(value);
            fAckRounds[{counter, value}].push_back(fRound);
            ++fAcknowledgedCount;
        } else if (what == "count") {
            fFinal[counter] = value;
        } else if (what == "missing") {
            if (!fKilled.load())
                fMissing.push_back(counter);
        } else if (what == "done") {
            ++fDone;
        }
    }
};

class LockedCounters : public ::testing::Test {
protected:
    void SetUp() override
    {
        fRoot = fs::temp_directory_path() / ("counters_" + std::to_string(::getpid()));
        fs::remove_all(fRoot);
        fs::create_directories(fRoot);
        fs::copy(OVAK_SAMPLE_SOURCE, fRoot / "Shop", fs::copy_options::recursive);
        fPort = testsupport::ReservePort();
        ASSERT_GT(fPort, 0);
    }
    void TearDown() override
    {
        if (fServer)
            (void)fServer->Terminate(10000);
        StopDraining();
        fServer.reset();
        std::error_code ec;
        fs::remove_all(fRoot, ec);
    }
    // The project: the server makes the counters it lacks; a client counts
    // inIncrements times, or reports the counters when the role file says so.
    void WriteProject(int inIncrements, bool inTransactionBeforeQuery)
    {
        const fs::path sources = fRoot / "Shop/Project/Sources";
        Write(sources / "settings.8ZSettings",
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<preferences>\n<general startup_environnement=\"1\"/>\n"
              "<kestrune><server><network><options publication_port=\"" +
                  std::to_string(fPort) + "\"/></network></server></kestrune>\n</preferences>\n");
        Write(sources / "DatabaseMethods/onServerStartup.8zm",
              "For ($k;1;" + std::to_string(kCounters) +
                  ")\nQuery records([Product];[Product]Name;=;\"c\"+Value to text($k))\n"
                  "If (Records in selection([Product])=0)\nCreate new record([Product])\n"
                  "[Product]Name:=\"c\"+Value to text($k)\n[Product]Stock:=0\nSave current record([Product])\n"
                  "End if\nEnd for\n");
        Write(sources / "Methods/Say.8zm", "LOG EVENT(6;$1+Character of code(10))\n");
        // Mode 0: no transaction; 1: one started once the lock is held; 2:
        // one started before the query (every increment, when asked).
        const std::string mode = inTransactionBeforeQuery ? "2" : "($i+$start)%2";
        // Under the counter's lock, the client first finds the customer the
        // last holder made for the value it read (a record another client
        // committed), then makes its own for the value it writes.
        std::string count = R"(Set read write([Product])
Set read write([Customer])
$start:=Random number%@COUNTERS@
For ($i;1;@INCREMENTS@)
$name:="c"+Value to text((($i+$start)%@COUNTERS@)+1)
$mode:=@MODE@
If ($mode=2)
Start transaction
End if
Query records([Product];[Product]Name;=;$name)
$tries:=0
While (Is record locked([Product]))
$tries:=$tries+1
If ($tries>50)
Delay process(Current process number;1)
End if
Reload current record([Product])
End while
If ($mode=1)
Start transaction
End if
$v:=[Product]Stock+1
If ($v>1)
$last:=$name+"-"+Value to text($v-1)
Query records([Customer];[Customer]Name;=;$last)
If ((Records in selection([Customer])=0) | ([Customer]Name#$last))
Say("missing "+$last)
End if
End if
Create new record([Customer])
[Customer]Name:=$name+"-"+Value to text($v)
Save current record([Customer])
$ok:=OK
Unload current record([Customer])
[Product]Stock:=$v
Say("try "+$name)
If ($ok=1)
Save current record([Product])
$ok:=OK
End if
If ($mode#0)
If ($ok=1)
Commit transaction
$ok:=OK
Else
Roll back transaction
End if
End if
If ($ok=1)
Say("ack "+$name+" "+Value to text($v))
End if
Unload current record([Product])
End for
Say("done")
)";
        Replace(count, "@COUNTERS@", std::to_string(kCounters));
        Replace(count, "@INCREMENTS@", std::to_string(inIncrements));
        Replace(count, "@MODE@", mode);
        Write(sources / "Methods/Count.8zm", count);
        Write(sources / "Methods/Report.8zm",
              "Set read only([Product])\nFor ($k;1;" + std::to_string(kCounters) +
                  ")\nQuery records([Product];[Product]Name;=;\"c\"+Value to text($k))\n"
                  "Say(\"count c\"+Value to text($k)+\" \"+Value to text([Product]Stock))\nEnd for\n"
                  "Say(\"done\")\n");
        Write(sources / "DatabaseMethods/onStartup.8zm",
              "If (Document to text(\"" + Role().string() + "\")=\"report\")\nReport\nElse\nCount\nEnd if\n");
        Write(Role(), "count");
        testdaemon::Daemon pack({OVAK_8ZPACK_EXE, (fRoot / "Shop").string(), (fRoot / "Shop.8ZZ").string()});
        ASSERT_EQ(pack.WaitForExit(30000), 0);
    }
    fs::path Role() const { return fRoot / "role.txt"; }
    // The server on the data file (made at the first start); true once it
    // said it serves.
    bool StartServer(bool inCreate)
    {
        std::vector<std::string> args = {OVAK_8Z_EXE, "--serve", (fRoot / "Shop.8ZZ").string(), "--data",
                                         (fRoot / "Data/Shop.8ZD").string()};
        if (inCreate)
            args.push_back("--create-data");
        StopDraining();
        fServer = std::make_unique<testdaemon::Daemon>(args, true);
        for (std::string line = fServer->ReadLine(30000); !line.empty(); line = fServer->ReadLine(30000))
            if (line.rfind("Serving ", 0) == 0) {
                // Its log is read on, so that it never waits for room in the pipe.
                fDrain = std::thread([server = fServer.get()] {
                    while (!server->AtEnd())
                        (void)server->ReadLine(1000);
                });
                return true;
            }
        return false;
    }
    // The reading of the server's log, once the server has ended.
    void StopDraining()
    {
        if (fDrain.joinable())
            fDrain.join();
    }
    // inCount clients started at once, each read to its end by a thread of
    // its own into ioTally; inWhileRunning is called until all have ended
    // (or for inLimit).
    template <class Watch>
    void RunClients(int inCount, Tally& ioTally, std::chrono::seconds inLimit, Watch inWhileRunning)
    {
        std::vector<std::unique_ptr<testdaemon::Daemon>> clients;
        for (int i = 0; i < inCount; ++i)
            clients.push_back(std::make_unique<testdaemon::Daemon>(
                std::vector<std::string>{OVAK_8Z_EXE, "--headless", "--connect", "127.0.0.1:" + std::to_string(fPort)},
                true));
        std::atomic<int> ended{0};
        std::vector<std::thread> readers;
        const auto deadline = std::chrono::steady_clock::now() + inLimit;
        for (auto& client : clients)
            readers.emplace_back([&, c = client.get()] {
                while (std::chrono::steady_clock::now() < deadline) {
                    const std::string line = c->ReadLine(1000);
                    if (!line.empty())
                        ioTally.Take(line);
                    else if (c->AtEnd())
                        break;
                }
                ++ended;
            });
        while (ended.load() < inCount && std::chrono::steady_clock::now() < deadline) {
            inWhileRunning();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        for (std::thread& r : readers)
            r.join();
        for (auto& client : clients)
            if (client->WaitForExit(10000) < 0)
                (void)client->Terminate(1000);
    }
    // The counters as a last client reads them.
    void ReadFinalCounts(Tally& ioTally)
    {
        Write(Role(), "report");
        RunClients(1, ioTally, std::chrono::seconds(60), [] {});
    }

    // Two rounds of clients, the server killed in the first; the counts
    // checked after.
    void CountAcrossAKill(bool inTransactionBeforeQuery);

    fs::path fRoot;
    int fPort = 0;
    std::unique_ptr<testdaemon::Daemon> fServer;
    std::thread fDrain;
};

}   // namespace lockedcounters

using lockedcounters::LockedCounters;

void lockedcounters::LockedCounters::CountAcrossAKill(bool inTransactionBeforeQuery)
{
    const int clients = lockedcounters::FromEnvironment("OVAK_COUNTERS_CLIENTS", 8);
    const int increments = lockedcounters::FromEnvironment("OVAK_COUNTERS_INCREMENTS", 40);
    WriteProject(increments, inTransactionBeforeQuery);
    ASSERT_TRUE(StartServer(true));
    const auto started = std::chrono::steady_clock::now();
    const auto limit = std::chrono::seconds(60 + clients * increments / 10);

    // The first round: the server killed once a third of its work is
    // acknowledged.
    lockedcounters::Tally tally;
    bool killed = false;
    RunClients(clients, tally, limit, [&] {
        if (!killed && tally.fAcknowledgedCount.load() >= clients * increments / 3) {
            tally.fKilled = true;
            ::kill(fServer->GetPID(), SIGKILL);
            killed = true;
        }
    });
    ASSERT_TRUE(killed) << "the first round ended before the server was killed";
    EXPECT_EQ(fServer->WaitForExit(10000), 128 + SIGKILL);
    std::map<std::string, int> unansweredAtKill;
    {
        std::lock_guard<std::mutex> lock(tally.fLock);
        for (const auto& [counter, tried] : tally.fTried)
            unansweredAtKill[counter] = tried - int(tally.fAcknowledged[counter].size());
    }

    // The second round, on the killed server's data file, to its end (the
    // first round's clients have all ended: what comes now counts again).
    ASSERT_TRUE(StartServer(false));
    tally.fKilled = false;
    tally.fRound = 2;
    const int doneBefore = tally.fDone.load();
    const int busyBefore = tally.fBusyStops;
    RunClients(clients, tally, limit, [] {});
    const int busy = tally.fBusyStops - busyBefore;
    EXPECT_EQ(tally.fDone.load() - doneBefore + busy, clients)
        << "clients of the second round that did not end their work";
    for (const std::string& error : tally.fErrors)
        ADD_FAILURE() << "a client stopped on " << error;
    ReadFinalCounts(tally);
    EXPECT_EQ(fServer->Terminate(10000), 0);

    int acknowledged = 0, duplicates = 0, lost = 0;
    for (int k = 1; k <= lockedcounters::kCounters; ++k) {
        const std::string counter = "c" + std::to_string(k);
        const std::multiset<int>& values = tally.fAcknowledged[counter];
        acknowledged += int(values.size());
        ASSERT_TRUE(tally.fFinal.count(counter) == 1) << counter << " was not reported";
        const int final = tally.fFinal[counter];
        std::set<int> distinct(values.begin(), values.end());
        duplicates += int(values.size() - distinct.size());
        for (int v : distinct)
            if (v < 1 || v > final)
                ++lost;
        // Saves the kill left unanswered may have been written: the count
        // may go beyond the acknowledged ones by those, never more, and
        // never fall short of them.
        EXPECT_GE(final, int(distinct.size())) << counter;
        EXPECT_LE(final - int(distinct.size()), unansweredAtKill[counter]) << counter;
    }
    std::string twice;
    for (const auto& [key, rounds] : tally.fAckRounds)
        if (rounds.size() > 1 && twice.size() < 200) {
            twice += " " + key.first + "=" + std::to_string(key.second) + " (rounds";
            for (int r : rounds)
                twice += " " + std::to_string(r);
            twice += ")";
        }
    EXPECT_EQ(duplicates, 0) << "values acknowledged to two clients:" << twice;
    EXPECT_TRUE(tally.fMissing.empty()) << tally.fMissing.size() << " customers not found, first "
                                        << (tally.fMissing.empty() ? std::string() : tally.fMissing.front());
    EXPECT_EQ(lost, 0) << "acknowledged values beyond the final count";
    EXPECT_GT(acknowledged, clients * increments);
    std::printf("locked counters (%s): %d clients a round, %d increments each, %d acknowledged, %d duplicates, "
                "%d lost, %zu customers missing, %d clients stopped by the busy time-out, %.1f s\n",
                inTransactionBeforeQuery ? "transactions before the query" : "with and without transactions", clients,
                increments, acknowledged, duplicates, lost, tally.fMissing.size(), tally.fBusyStops,
                std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
}

// Every other increment inside a transaction started once the lock is held.
TEST_F(LockedCounters, EveryAcknowledgedIncrementIsCountedOnceAcrossAServerKill) { CountAcrossAKill(false); }

// Each increment inside a transaction started before the query: the reads
// inside it see what was committed before it.
TEST_F(LockedCounters, TransactionsStartedBeforeTheQueryCountOnceAcrossAServerKill) { CountAcrossAKill(true); }
