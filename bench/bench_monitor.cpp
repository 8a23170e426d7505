// bench-libs: design_monitor clientserver platform_gui platform_ipc platform_core
// The server administration data model: one update cycle over 1,000 live
// tasks and 100 connected users with every column due, against reading
// /proc/self/task/<tid>/stat of the same threads; and a full snapshot of
// 1,000 process rows and every value with a 60-point history written and
// read into a fresh remote model, against nlohmann-json's CBOR of the same
// numbers and texts.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "clientserver/V8ZConnect.h"
#include "clientserver/V8ZConnection.h"
#include "clientserver/server/V8ZServer.h"
#include "clientserver/server/V8ZServerUser.h"
#include "design/monitor/detail/V8ZServerDataController.h"
#include "design/monitor/detail/VObjectController.h"
#include "design/monitor/detail/VValueController.h"
#include "platform/core/VStream.h"
#include "platform/core/VValueBag.h"
#include "platform/ipc/VTask.h"

namespace ovak {
namespace {

// Four benchmarks run over one shared MonitorWorld, built by the first that asks for it. The
// update benchmark moves a made-up clock on and lets the model refresh itself, while its anchor
// reads the stat files of the thread ids the tasks recorded. The two stream benchmarks first give
// the standalone values the same history, then time a write and a read back, one through the
// model's own stream and the other through CBOR. Filling the histories changes the shared model
// for whatever runs later.
constexpr int kTasks = 1000;
constexpr int kUsers = 100;
constexpr int kHistoryPoints = 60;

// 1,000 waiting tasks, 100 users of a server, and a model over them with
// every row made; built once for the whole run.
struct MonitorWorld {
    // Tasks and users come first and the model last, so its first cycles already find the full
    // load.
    MonitorWorld()
    {
        if (VTaskMgr::Get() == nullptr)
            (void)VTaskMgr::Init();
        clientserver_SetApplicationServer(&fServer);
        for (int i = 0; i < kTasks; ++i) {
            VRefPtr<VTask> task = AdoptRef(new VTask(nullptr, 0, eTaskStylePreemptive, nullptr));
            task->SetName(VString(("worker " + std::to_string(i)).c_str()));
            // Each task records its kernel thread id, the number under which /proc/self/task lists
            // it, then handles messages until told to die. The lock is needed because the tasks
            // append to one vector at the same time.
            task->SetRunFunction([this](VTask* inSelf) {
                {
                    std::lock_guard<std::mutex> guard(fTidLock);
                    fTids.push_back(int(::syscall(SYS_gettid)));
                }
                while (!inSelf->IsDying())
                    (void)VTask::WaitAndExecuteMessages(1000);
                return 0;
            });
            (void)task->Run();
            fTasks.push_back(task);
        }
        for (int i = 0; i < kUsers; ++i) {
            auto info = AdoptRef(new VValueBag);
            info->SetString(StPackedDictionaryKey(ClientInfoBagKeys::host_name),
                            VString(("host" + std::to_string(i)).c_str()));
            // The last part runs from 1 to 100; raising kUsers above 255 would take it out of the
            // range of an IPv4 address.
            info->SetString(StPackedDictionaryKey(ClientInfoBagKeys::host_ip),
                            VString(("10.0.0." + std::to_string(i + 1)).c_str()));
            info->SetString(StPackedDictionaryKey(ClientInfoBagKeys::user_name),
                            VString(("sys-user" + std::to_string(i)).c_str()));
            // The user is given a raw pointer, and this vector keeps the connection referenced for
            // as long as the world exists.
            fConnections.push_back(AdoptRef(new V8ZConnection(nullptr)));
            auto user = AdoptRef(new V8ZServerUser(&fServer, fConnections.back().Get(), info.Get()));
            user->SetLoginUserName(VString(("user" + std::to_string(i)).c_str()));
            fServer._AddServerUser(user.Get());
            fUsers.push_back(user);
        }
        // Waits until each task has added its id. The lock is dropped at the end of each pass to
        // let tasks in. After this loop fTids no longer changes, which is why BM_ProcTaskStat
        // reads it without the lock.
        while (true) {
            std::lock_guard<std::mutex> guard(fTidLock);
            if (int(fTids.size()) == kTasks)
                break;
        }
        fModel = AdoptRef(new V8ZServerDataController);
        // The model takes its time from fNow, which only Cycle moves, so no real minute has to
        // pass between updates.
        fModel->SetClock([this] { return fNow.load(); });
        // This model gathers its values itself; the one made in BM_MonitorStream is set to remote
        // and filled from a stream.
        fModel->SetRemoteForTest(false);
        (void)fModel->Init();
        // Two cycles take the clock from 1000 to 61000 and then 121000, which keeps the making of
        // rows out of the timed loops.
        Cycle();
        Cycle();
    }
    // Every column due: a minute later.
    void Cycle()
    {
        // The clock counts milliseconds in 32 bits and wraps to a small value after about 71,580
        // cycles.
        fNow += 60000;
        fModel->UpdateValuesIfNeeded();
    }

    V8ZServer fServer;
    std::mutex fTidLock;
    std::vector<int> fTids;
    std::vector<VRefPtr<VTask>> fTasks;
    std::vector<VRefPtr<V8ZConnection>> fConnections;
    std::vector<VRefPtr<V8ZServerUser>> fUsers;
    std::atomic<uint32_t> fNow{1000};
    VRefPtr<V8ZServerDataController> fModel;
};

MonitorWorld& World()
{
    // Built on the first call. The benchmarks call World before their loops, so the set-up is not
    // timed.
    static MonitorWorld* sWorld = new MonitorWorld;   // its tasks live until the process ends
    return *sWorld;
}

void BM_MonitorUpdate(benchmark::State& state)
{
    MonitorWorld& world = World();
    for (auto _ : state)
        world.Cycle();
    state.counters["processes"] = double(world.fModel->GetProcessesArray()->GetObjectCount());
    state.counters["users"] = double(world.fModel->GetUsersArray()->GetObjectCount());
}
BENCHMARK(BM_MonitorUpdate)->Unit(benchmark::kMicrosecond);

// The anchor: each thread's processor times read from /proc.
void BM_ProcTaskStat(benchmark::State& state)
{
    MonitorWorld& world = World();
    char path[64];
    char buffer[1024];
    for (auto _ : state) {
        long total = 0;
        for (int tid : world.fTids) {
            std::snprintf(path, sizeof path, "/proc/self/task/%d/stat", tid);
            const int fd = ::open(path, O_RDONLY);
            if (fd < 0)
                continue;
            // One byte is kept back for the terminator written below, since read adds none and
            // strrchr needs it.
            const ssize_t n = ::read(fd, buffer, sizeof buffer - 1);
            ::close(fd);
            if (n <= 0)
                continue;
            buffer[n] = 0;
            // utime and stime are the 14th and 15th fields, after the name.
            const char* p = std::strrchr(buffer, ')');
            long utime = 0, stime = 0;
            // p + 2 steps over the bracket and the space to the state letter, field 3. The eleven
            // starred items skip fields 3 to 13 and are not counted in the result, so 2 means that
            // both times were read.
            if (p != nullptr &&
                std::sscanf(p + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %ld %ld", &utime, &stime) == 2)
                total += utime + stime;
        }
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_ProcTaskStat)->Unit(benchmark::kMicrosecond);

// Every standalone value with a full history.
void FillHistories(V8ZServerDataController& ioModel)
{
    for (VValueController* value : ioModel.GetValues()) {
        // History is switched on only where it is off, then emptied, so a second call leaves the
        // same 60 points rather than 120.
        if (!value->IsHistoryActive())
            value->ActivateValuesHistory(60000);
        value->ClearHistory();
        // Times run from 1000 to 60000 in steps of 1000. Readings go 0, 7, 14 up to 98, then wrap
        // to 5 at the sixteenth point.
        for (int i = 0; i < kHistoryPoints; ++i)
            value->InsertNewValueInHistoryNow(uint32_t(1000 + i * 1000), double(i * 7 % 100), false, false);
    }
}

void BM_MonitorStream(benchmark::State& state)
{
    MonitorWorld& world = World();
    FillHistories(*world.fModel);
    size_t bytes = 0;
    for (auto _ : state) {
        VPtrStream out;
        (void)out.OpenWriting();
        (void)world.fModel->WriteSnapshotToStream(&out);
        // A new model on each pass means that its making and Init are part of the measured time,
        // and no rows from the pass before can hide a failed read.
        VRefPtr<V8ZServerDataController> remote = AdoptRef(new V8ZServerDataController);
        remote->SetRemoteForTest(true);
        (void)remote->Init();
        // Reads straight from the memory of out, which is declared earlier and therefore outlives
        // this stream.
        VConstPtrStream in(out.GetDataPtr(), out.GetDataSize());
        (void)in.OpenReading();
        // The array is checked for null here because its object count is taken below.
        if (remote->ReadFromStream(&in) != VE_OK || remote->GetProcessesArray() == nullptr) {
            state.SkipWithError("the snapshot did not read back");
            break;
        }
        bytes = out.GetDataSize();
        benchmark::DoNotOptimize(remote->GetProcessesArray()->GetObjectCount());
    }
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_MonitorStream)->Unit(benchmark::kMicrosecond);

// The same numbers and texts as a JSON document: values with their names,
// kinds, readings and histories, rows with their names and columns.
nlohmann::json SnapshotAsJSON(const V8ZServerDataController& inModel)
{
    // Used for standalone values and for the columns of rows alike, so both carry the same seven
    // entries.
    auto valueJSON = [](const VValueController& inValue) {
        VString text;
        inValue.GetFormattedString(text);
        nlohmann::json value = {{"name", inValue.GetName().ToStdString()},
                                {"type", inValue.GetControllerType()},
                                {"id", inValue.GetID()},
                                {"long", inValue.GetLong()},
                                {"real", inValue.GetReal()},
                                {"text", text.ToStdString()}};
        nlohmann::json history = nlohmann::json::array();
        // Two numbers in braces become a two-element array; a name and value pair would need a
        // string first.
        for (const VHistoryPoint& point : inValue.GetHistory())
            history.push_back({point.first, point.second});
        value["history"] = std::move(history);
        return value;
    };
    nlohmann::json doc;
    doc["version"] = inModel.GetVersion();
    for (const VValueController* value : inModel.GetValues())
        doc["values"].push_back(valueJSON(*value));
    for (const VObjectsArrayController* array :
         {inModel.GetUsersArray(), inModel.GetProcessesArray(), inModel.GetConsoleArray()}) {
        nlohmann::json rows = nlohmann::json::array();
        for (const VObjectController* row : array->GetObjects()) {
            nlohmann::json r = {{"name", row->GetName().ToStdString()}, {"id", row->GetID()}};
            // The "columns" entry is made by the first push_back, so a row without values has
            // none.
            for (const VValueController* column : row->GetValues())
                r["columns"].push_back(valueJSON(*column));
            rows.push_back(std::move(r));
        }
        doc["arrays"].push_back(std::move(rows));
    }
    return doc;
}

void BM_Nlohmann_MonitorStream(benchmark::State& state)
{
    MonitorWorld& world = World();
    FillHistories(*world.fModel);
    // Built once before the loop: only the coding to CBOR and back is timed, not the walk over the
    // model or the formatting of texts.
    const nlohmann::json doc = SnapshotAsJSON(*world.fModel);
    size_t bytes = 0;
    for (auto _ : state) {
        const std::vector<uint8_t> cbor = nlohmann::json::to_cbor(doc);
        nlohmann::json back = nlohmann::json::from_cbor(cbor);
        bytes = cbor.size();
        benchmark::DoNotOptimize(back);
    }
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_Nlohmann_MonitorStream)->Unit(benchmark::kMicrosecond);

}   // namespace
}   // namespace ovak
