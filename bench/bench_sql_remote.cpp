// bench-libs: sql platform_network platform_engine platform_core platform_ipc toolbox
// The SQL service over loopback against the same statements run locally on
// the SQL server component, in the same run, on one 100,000-row table:
// - 10,000 single-row SELECTs with a parameter (Remote_SingleRowSelects:
//   each over the connector, parsed, run and answered by the service;
//   Local_SingleRowSelects: each parsed, run and its row read on the
//   component, as a local block does);
// - a fetch of all 100,000 rows of three columns (Remote_BulkFetch into the
//   connector's result set; Local_BulkFetch reading every value).
// Goals: the round trips at least 0.5x the local speed, the bulk fetch at
// least 0.6x (compare each Remote_* with its Local_* twin).
// Remote_PausedSelects: 1,000 single-row SELECTs, each after a pause of
// 300 microseconds on the client, and the processor time each costs.
// Anchor_LoopbackRoundTrips is the floor under Remote_SingleRowSelects:
// 10,000 round trips of plain TCP on the loopback, no protocol and no
// statement, a request and an answer of the sizes of the remote SELECT's
// frames, both ends watching their socket for a while before they sleep
// as the service and the connector do.
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/VSpinWait.h"
#include "platform/core/VString.h"
#include "platform/core/VValues.h"
#include "platform/engine/DB8Z.h"
#include "platform/engine/DB8ZSQLServer.h"
#include "sql/remote/detail/SQL8ZConnector.h"
#include "sql/remote/detail/VSQLRemoteProtocol.h"
#include "sql/remote/VSQLService.h"

using namespace ovak;

namespace {

constexpr int kRows = 100000;
constexpr int kRoundTrips = 10000;
const char* const kSingle = "SELECT A, B, C FROM T WHERE A = :a";
const char* const kAll = "SELECT A, B, C FROM T";

struct Fixture {
    std::string fDir;
    VRefPtr<CDB8ZBase> fBase;
    VRefPtr<CDB8ZBaseContext> fContext;
    CSQLServer* fServer = nullptr;
    int64_t fSession = -1;
    sqlremote::VSQLService fService;
    VRefPtr<CSQL8ZConnection> fConnection;
    bool fReady = false;

    Fixture()
    {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp != nullptr ? tmp : "/tmp") + "/sqlremote_XXXXXX";
        fDir = ::mkdtemp(pattern.data());
        VError err = VE_OK;
        fBase = VRefPtr<CDB8ZBase>(CDB8ZManager::Get()->CreateBase(VString((fDir + "/s.8zs").c_str()), nullptr, err),
                                   false);
        std::vector<DB8ZFieldDef> fields(3);
        const char* names[] = {"A", "B", "C"};
        const int16_t types[] = {DB8Z_Long, DB8Z_Real, DB8Z_String};
        for (int i = 0; i < 3; ++i) {
            fields[size_t(i)].fName = names[i];
            fields[size_t(i)].fType = types[i];
            fields[size_t(i)].fLimitingLength = types[i] == DB8Z_String ? 40 : 0;
        }
        VRefPtr<CDB8ZTable> table(fBase->CreateTable(VString("T"), fields, err), false);
        VRefPtr<CDB8ZIndex> index(fBase->CreateIndex({table->GetField(1)}, false, VString("TA"), err), false);
        (void)fBase->CreateDataFile(VString((fDir + "/d.8zd").c_str()));
        fContext = VRefPtr<CDB8ZBaseContext>(fBase->NewContext(), false);
        fServer = CSQLServer::RetainComponent(kSQLServerSignature);
        if (fServer == nullptr || fServer->OpenSession(fBase.Get(), fContext.Get(), true, 0, fSession) != VE_OK)
            return;
        SQLSDescription d;
        (void)fServer->ParseStatements(fSession, VString("INSERT INTO T (A, B, C) VALUES (:a, :b, :c)"), d);
        (void)fContext->StartTransaction();
        for (int i = 0; i < kRows; ++i) {
            VLong a(i);
            VReal b(i * 0.5);
            VString c(("name " + std::to_string(i % 977)).c_str());
            SQLSExecution x;
            if (fServer->ExecuteStatement(fSession, 0, {&a, &b, &c}, VString(), -1, -1, false, false, nullptr, x) !=
                VE_OK)
                return;
        }
        (void)fContext->CommitTransaction();

        sqlremote::VSQLServiceHost host;
        CDB8ZBase* base = fBase.Get();
        host.fRetainBase = [base]() {
            base->Retain();
            return base;
        };
        host.fCheckLogin = [](const VString&, const VString&, uint32_t& outID) {
            outID = 1;
            return true;
        };
        fService.SetHost(host);
        sqlremote::VSQLServiceSettings s;
        s.fAddress = VString("127.0.0.1");
        s.fPort = 0;
        if (fService.Start(s) != VE_OK)
            return;
        // Plain TCP on the loopback: the figures are of the protocol, not TLS.
        sqlremote::SetRequireTLSForLogin(false);
        SQL8ZConnector::Options o;
        o.fHost = VString("127.0.0.1");
        o.fPort = fService.GetPort();
        o.fUser = VString("bench");
        o.fPassword = VString("bench");
        fConnection = VRefPtr<CSQL8ZConnection>(SQL8ZConnector::Connect(o, err), false);
        fReady = bool(fConnection);
    }
    ~Fixture()
    {
        fConnection = nullptr;
        fService.Stop();
        if (fServer != nullptr) {
            fServer->CloseSession(fSession);
            fServer->Release();
        }
        fContext = nullptr;
        fBase->Close();
        fBase = nullptr;
        std::error_code ec;
        std::filesystem::remove_all(fDir, ec);
    }
};

Fixture& Shared()
{
    static Fixture sFixture;
    return sFixture;
}

// One local statement as a local block runs it: parse, execute, read.
bool RunLocally(Fixture& f, const char* inText, const VValueSingle* inValue, int64_t& ioSum)
{
    SQLSDescription d;
    if (f.fServer->ParseStatements(f.fSession, VString(inText), d) != VE_OK)
        return false;
    SQLSExecution x;
    std::vector<const VValueSingle*> values;
    if (inValue != nullptr)
        values.push_back(inValue);
    if (f.fServer->ExecuteStatement(f.fSession, 0, values, VString(), -1, -1, false, false, nullptr, x) != VE_OK)
        return false;
    for (int32_t r = 0; r < x.fRowCount; ++r)
        for (int32_t c = 0; c < x.fColumnCount; ++c) {
            VValueSingle* v = nullptr;
            if (f.fServer->GetValue(f.fSession, 0, r, c, v) != VE_OK)
                return false;
            std::unique_ptr<VValueSingle> owned(v);
            ioSum += v != nullptr ? 1 : 0;
        }
    f.fServer->CloseResults(f.fSession, 0);
    return true;
}

// One remote single-row SELECT of the i-th key; false unless it gives one row.
bool RemoteSelectOne(Fixture& f, int i)
{
    std::vector<sqlremote::Parameter> p(1);
    p[0].fValue = std::make_unique<VLong>((i * 7919) % kRows);
    std::unique_ptr<VSQL8ZResultSet> result;
    VString text;
    return f.fConnection->Execute(VString(kSingle), p, result, text) == VE_OK && result->GetRowCount() == 1;
}

void Local_SingleRowSelects(benchmark::State& state)
{
    Fixture& f = Shared();
    if (!f.fReady) {
        state.SkipWithError("fixture");
        return;
    }
    int64_t sum = 0;
    for (auto _ : state)
        for (int i = 0; i < kRoundTrips; ++i) {
            VLong a((i * 7919) % kRows);
            if (!RunLocally(f, kSingle, &a, sum)) {
                state.SkipWithError("local select");
                return;
            }
        }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * kRoundTrips);
}

// The context switches of the whole program (client and service threads)
// while it lives: each end point's wait that slept instead of watching
// (voluntary) and each thread the scheduler took its processor from
// (involuntary).
struct Switches {
    int64_t fSlept = 0;
    int64_t fPreempted = 0;
    static Switches Now()
    {
        rusage u{};
        (void)::getrusage(RUSAGE_SELF, &u);
        return {int64_t(u.ru_nvcsw), int64_t(u.ru_nivcsw)};
    }
};

// The switches per request since inStart, as the row's counters.
void CountSwitches(benchmark::State& state, const Switches& inStart, int64_t inRequests)
{
    const Switches end = Switches::Now();
    const double requests = double(inRequests > 0 ? inRequests : 1);
    state.counters["slept_per_request"] = double(end.fSlept - inStart.fSlept) / requests;
    state.counters["preempted_per_request"] = double(end.fPreempted - inStart.fPreempted) / requests;
}

void Remote_SingleRowSelects(benchmark::State& state)
{
    Fixture& f = Shared();
    if (!f.fReady) {
        state.SkipWithError("fixture");
        return;
    }
    int64_t sum = 0;
    const Switches start = Switches::Now();
    for (auto _ : state)
        for (int i = 0; i < kRoundTrips; ++i) {
            if (!RemoteSelectOne(f, i)) {
                state.SkipWithError("remote select");
                return;
            }
            sum += 1;
        }
    CountSwitches(state, start, state.iterations() * kRoundTrips);
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * kRoundTrips);
}

// The processor time of the whole program (client and service threads).
double ProcessCPUMicroseconds()
{
    rusage u{};
    (void)::getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e6 + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec);
}

// A client that pauses between its statements, longer than the end points
// watch for: the processor time each statement costs both threads
// (cpu_us_per_request), which a watch that never pays would swell.
void Remote_PausedSelects(benchmark::State& state)
{
    Fixture& f = Shared();
    if (!f.fReady) {
        state.SkipWithError("fixture");
        return;
    }
    constexpr int kPaused = 1000;
    double cpu = 0;
    for (auto _ : state) {
        const double start = ProcessCPUMicroseconds();
        for (int i = 0; i < kPaused; ++i) {
            std::this_thread::sleep_for(std::chrono::microseconds(300));
            if (!RemoteSelectOne(f, i)) {
                state.SkipWithError("remote select");
                return;
            }
        }
        cpu += ProcessCPUMicroseconds() - start;
    }
    state.counters["cpu_us_per_request"] = cpu / double(state.iterations() * kPaused);
    state.SetItemsProcessed(state.iterations() * kPaused);
}

void Local_BulkFetch(benchmark::State& state)
{
    Fixture& f = Shared();
    if (!f.fReady) {
        state.SkipWithError("fixture");
        return;
    }
    int64_t sum = 0;
    for (auto _ : state)
        if (!RunLocally(f, kAll, nullptr, sum)) {
            state.SkipWithError("local fetch");
            return;
        }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * kRows);
}

void Remote_BulkFetch(benchmark::State& state)
{
    Fixture& f = Shared();
    if (!f.fReady) {
        state.SkipWithError("fixture");
        return;
    }
    for (auto _ : state) {
        std::unique_ptr<VSQL8ZResultSet> result;
        VString text;
        if (f.fConnection->Execute(VString(kAll), {}, result, text) != VE_OK || result->GetRowCount() != kRows) {
            state.SkipWithError("remote fetch");
            return;
        }
        benchmark::DoNotOptimize(result.get());
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

// The loopback's round trip: exactly inCount bytes read, watching the
// socket as the end points do before a read sleeps (reads that do not
// wait, the one that sees the bytes taking them).
bool ReadAll(int inFD, char* outBytes, size_t inCount)
{
    size_t got = 0;
    while (got < inCount) {
        ssize_t n = ::recv(inFD, outBytes + got, inCount - got, MSG_DONTWAIT);
        if (n < 0 && (errno == EAGAIN || errno == EINTR))
            (void)SpinUntil(
                sqlremote::kReadSpinMicroseconds,
                [&] {
                    n = ::recv(inFD, outBytes + got, inCount - got, MSG_DONTWAIT);
                    return n >= 0 || (errno != EAGAIN && errno != EINTR);
                },
                kSpinKeepMicroseconds, 1);
        if (n > 0) {
            got += size_t(n);
            continue;
        }
        if (n == 0 || (errno != EAGAIN && errno != EINTR))
            return false;
        pollfd p{inFD, POLLIN, 0};
        if (::poll(&p, 1, 60000) <= 0)
            return false;
    }
    return true;
}

void Anchor_LoopbackRoundTrips(benchmark::State& state)
{
    constexpr size_t kRequest = 56, kAnswer = 76;   // the remote SELECT's frames
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0 || ::listen(listener, 1) != 0) {
        state.SkipWithError("listener");
        return;
    }
    const int one = 1;
    std::thread server([&] {
        const int s = ::accept(listener, nullptr, nullptr);
        (void)::setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        char bytes[kAnswer] = {};
        while (ReadAll(s, bytes, kRequest))
            if (::send(s, bytes, kAnswer, MSG_NOSIGNAL) != ssize_t(kAnswer))
                break;
        ::close(s);
    });
    const int c = ::socket(AF_INET, SOCK_STREAM, 0);
    const bool connected = ::connect(c, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    (void)::setsockopt(c, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    char bytes[kAnswer] = {};
    const Switches start = Switches::Now();
    for (auto _ : state)
        for (int i = 0; connected && i < kRoundTrips; ++i)
            if (::send(c, bytes, kRequest, MSG_NOSIGNAL) != ssize_t(kRequest) || !ReadAll(c, bytes, kAnswer)) {
                state.SkipWithError("round trip");
                break;
            }
    CountSwitches(state, start, state.iterations() * kRoundTrips);
    if (!connected)
        state.SkipWithError("connect");
    ::close(c);
    server.join();
    ::close(listener);
    state.SetItemsProcessed(state.iterations() * kRoundTrips);
}

}   // namespace

BENCHMARK(Anchor_LoopbackRoundTrips)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Local_SingleRowSelects)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Remote_SingleRowSelects)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Remote_PausedSelects)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Local_BulkFetch)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Remote_BulkFetch)->Unit(benchmark::kMillisecond)->Iterations(3);
