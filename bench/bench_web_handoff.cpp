// bench-libs: web interpreter platform_network platform_ipc platform_core toolbox
// The hand-off alone: an empty web message sent by a thread that is no task
// (as an HTTP connection thread is) to a web session's process and answered
// back, against plain ping-pongs between two threads measured in the same
// run: a condition variable, and a futex (atomic wait and notify). The
// manual time is that of one round trip; "round_trip_us" gives it too.
// With 16 senders the rows give the time per message of the session's line
// (its process serves one message after the other) against one thread that
// serves 16 senders through one condition variable.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

#include "interpreter/processes/V8ZTaskManager.h"
#include "platform/ipc/VTask.h"
#include "web/V8ZWebProcess.h"
#include "web/V8ZWebSessionManager.h"
#include "web/VWebMessage.h"
#include "web/VWebServer.h"

namespace {

using namespace ovak;
using Clock = std::chrono::steady_clock;

constexpr int kRoundTrips = 20000;

// A message that does nothing: what is left is the hand-off.
class EmptyWebMessage : public VWebMessage {
public:
    EmptyWebMessage() : VWebMessage(nullptr) {}

protected:
    void DoExecute() override {}
};

// A web server without database, its manager and one session whose process
// never ends by itself.
struct SessionFixture {
    SessionFixture()
    {
        (void)VTaskMgr::Init();
        new V8ZTaskManager;   // kept: processes look it up until the end
        fFolder = std::filesystem::temp_directory_path() / ("bench_web_handoff_" + std::to_string(::getpid()));
        std::filesystem::create_directories(fFolder);
        fServer = VWebServer::Create(nullptr, VString(fFolder.string().c_str()));
        fServer->Init();
        // Without the scheduler loop of the application, the process runs on
        // a thread of its own.
        fServer->GetSettings().SetUsePreemptive8ZProcesses(true);
        fManager = fServer->GetSessionManager();
        fManager->Init();
        VWebProcessInfos infos;
        infos.fTimeOut = -1;
        fSession = new V8ZWebSession(infos, 0, VString(), fManager);
        if (fSession->InitTask() != VE_OK) {
            fSession->Release();
            fSession = nullptr;
        }
    }
    ~SessionFixture()
    {
        if (fSession != nullptr) {
            fSession->AskToExit(0, true);
            fSession->Release();
        }
        fManager->DeInit(true);
        delete fServer;
        std::error_code ec;
        std::filesystem::remove_all(fFolder, ec);
    }
    std::filesystem::path fFolder;
    VWebServer* fServer = nullptr;
    V8ZWebSessionManager* fManager = nullptr;
    V8ZWebSession* fSession = nullptr;
};

SessionFixture* Fixture()
{
    static auto* fixture = new SessionFixture;   // ended at exit below
    static const int endAtExit = std::atexit([] { delete fixture; });
    (void)endAtExit;
    return fixture;
}

// Runs inCount round trips on each of inSenders threads; the wall time.
template <class RoundTrip>
double RunSenders(int inSenders, int inCount, RoundTrip&& inRoundTrip)
{
    std::vector<std::thread> senders;
    std::atomic<int> ready{0};
    std::atomic<bool> go{false};
    for (int s = 0; s < inSenders; ++s)
        senders.emplace_back([&, s] {
            ++ready;
            while (!go.load())
                std::this_thread::yield();
            for (int i = 0; i < inCount; ++i)
                inRoundTrip(s);
        });
    while (ready.load() < inSenders)
        std::this_thread::yield();
    const auto start = Clock::now();
    go.store(true);
    for (auto& t : senders)
        t.join();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void Report(benchmark::State& ioState, double inSeconds, int inMessages)
{
    ioState.SetIterationTime(inSeconds / inMessages);
    ioState.counters["round_trip_us"] = inSeconds * 1e6 / inMessages;
    ioState.counters["per_s"] = inMessages / inSeconds;
}

void BM_WebSessionRoundTrip(benchmark::State& ioState)
{
    SessionFixture* fixture = Fixture();
    if (fixture->fSession == nullptr) {
        ioState.SkipWithError("the web process did not start");
        return;
    }
    const int senders = int(ioState.range(0));
    const int each = kRoundTrips / senders;
    std::atomic<int> failures{0};
    for (auto _ : ioState) {
        const double seconds = RunSenders(senders, each, [&](int) {
            auto message = AdoptRef(new EmptyWebMessage);
            if (fixture->fSession->DoSendMessage(message.Get()) != VE_OK || !message->Answered())
                ++failures;
        });
        Report(ioState, seconds, senders * each);
    }
    if (failures.load() != 0)
        ioState.SkipWithError("a message was not answered");
}

// The anchor: one server thread answers each sender's request through one
// condition variable (a flag per sender).
void BM_Anchor_ConditionVariablePingPong(benchmark::State& ioState)
{
    const int senders = int(ioState.range(0));
    const int each = kRoundTrips / senders;
    for (auto _ : ioState) {
        std::mutex mutex;
        std::condition_variable toServer, toSender;
        std::vector<int> asked(size_t(senders), 0);
        int pending = 0;
        bool stop = false;
        std::thread server([&] {
            std::unique_lock<std::mutex> lock(mutex);
            for (;;) {
                toServer.wait(lock, [&] { return pending > 0 || stop; });
                if (stop)
                    return;
                for (int& a : asked)
                    if (a == 1)
                        a = 2;
                pending = 0;
                toSender.notify_all();
            }
        });
        const double seconds = RunSenders(senders, each, [&](int inSender) {
            std::unique_lock<std::mutex> lock(mutex);
            asked[size_t(inSender)] = 1;
            ++pending;
            toServer.notify_one();
            toSender.wait(lock, [&] { return asked[size_t(inSender)] == 2; });
            asked[size_t(inSender)] = 0;
        });
        {
            std::lock_guard<std::mutex> lock(mutex);
            stop = true;
        }
        toServer.notify_one();
        server.join();
        Report(ioState, seconds, senders * each);
    }
}

// The anchor without a mutex: one sender and one server hand a counter back
// and forth with atomic wait and notify (a futex each way).
void BM_Anchor_FutexPingPong(benchmark::State& ioState)
{
    for (auto _ : ioState) {
        std::atomic<uint32_t> turn{0};   // odd: the server's turn
        std::thread server([&] {
            for (uint32_t expected = 1;; expected += 2) {
                uint32_t now = turn.load();
                while (now < expected) {
                    turn.wait(now);
                    now = turn.load();
                }
                if (now == UINT32_MAX)
                    return;
                turn.store(expected + 1);
                turn.notify_one();
            }
        });
        const double seconds = RunSenders(1, kRoundTrips, [&](int) {
            const uint32_t mine = turn.fetch_add(1) + 1;
            turn.notify_one();
            uint32_t now = turn.load();
            while (now == mine) {
                turn.wait(now);
                now = turn.load();
            }
        });
        turn.store(UINT32_MAX);
        turn.notify_one();
        server.join();
        Report(ioState, seconds, kRoundTrips);
    }
}

}   // namespace

// Argument: the number of sending threads.
BENCHMARK(BM_WebSessionRoundTrip)->Arg(1)->Arg(16)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Anchor_ConditionVariablePingPong)
    ->Arg(1)
    ->Arg(16)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Anchor_FutexPingPong)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);
