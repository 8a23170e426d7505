// bench-libs: forms coreruntime interpreter language values database opening methods platform_gui platform_mac platform_core platform_ipc toolbox GTest::gtest
// A headless modal dialog that waits with no timer and no mouse movement:
// the processor time the whole program uses (getrusage) over a wait of
// ten seconds of real time, against the goal of 1 % of one core measured
// in the same run ("goal_ratio" below 1 meets it).
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "../tests/interpreter/support/InterpreterHarness.h"
#include "database/V8ZDatabase.h"
#include "forms/model/VJSONFormLoader.h"
#include "forms/runtime/VDataEntry.h"
#include "interpreter/processes/V8ZProcesses.h"
#include "interpreter/processes/V8ZScheduler.h"
#include "interpreter/processes/V8ZTaskManager.h"
#include "interpreter/processes/V8ZWorker.h"
#include "opening/events/V8ZApplicationEvents.h"
#include "opening/windows/V8ZWindowManager.h"
#include "opening/windows/V8ZWindows.h"
#include "opening/windows/V8ZLanguageWindows.h"
#include "opening/windows/VWindowStack.h"
#include "Sources/CoreRuntime/VProcessWindowStacks.h"
#include "platform/core/VFileSystem.h"
#include "platform/gui/VWindowServer.h"
#include "platform/ipc/VTask.h"

using namespace ovak;

namespace {

// Measures what a waiting dialog costs by running it in its own task while the benchmark plays the
// main task. BM_ModalDialogIdle writes a small form under gRoot, sets up the window server and
// starts DialogBody, which loads that form, opens a window and stays in dialogue until the dialog
// ends. Meanwhile RunMainFor keeps calling scanprocess, and CpuSeconds is read before and after
// the measured stretch. The two sides talk through the globals: gWindow says where to send the
// closing key, gOpened whether the dialog worked, and gDone that the task is through with it.
std::string gRoot;
std::atomic<bool> gDone{false};
std::atomic<bool> gOpened{false};
VWindow gWindow;

void DialogBody(V8ZTaskConcrete* inTask, IRefCountable*)
{
    interp_test::Harness h;
    VRefPtr<V8ZDatabase> database = AdoptRef(new V8ZDatabase());
    VJSONFormLoader::Environment env;
    env.fNamespace = AdoptRef(new VFileSystemNamespace());
    (void)env.fNamespace->RegisterFileSystem(
        AdoptRef(VFileSystem::Create(VString("PROJECT"), VFilePath(VString((gRoot + "Project/").c_str())))));
    VRefPtr<IFile> file =
        AdoptRef<IFile>(new VFile(VFilePath(VString((gRoot + "Project/Sources/Forms/Idle/form.8ZForm").c_str()))));
    VRefPtr<VJSONForm> form =
        AdoptRef(VJSONFormLoader::CreateForm(env, database.Get(), nullptr, file.Get(), VString("Idle"), nullptr));
    // The dialog's window, on the process's window stack as the language
    // opens it.
    VRefPtr<VWindowStack> stack = AdoptRef(RetainProcessWindowStack(inTask->GetNumber()));
    const V8ZLegacyRect rect{100, 100, 200, 300};
    VWindow w = NewWindowFromLanguage(stack.Get(), rect, 8, 0, false, VString("w"), VString(), false, false, nullptr,
                                      VWindow(), kNewWindowOpt_ShowAndSelect);
    // Stored before dialogue is called, because that call returns only once the dialog is over and
    // the closing key needs the window.
    gWindow = w;
    int32_t err = 0;
    // A false result with err still 0 also counts as opened; only false together with an error
    // code counts as a failure.
    gOpened = dialogue(&h.Context(), database.Get(), form.Get(), &err) || err == 0;
    // Set last: the benchmark stops waiting on gDone and reads gOpened after that.
    gDone = true;
}

double CpuSeconds()
{
    rusage usage{};
    (void)getrusage(RUSAGE_SELF, &usage);
    // Adds user and system time of all threads: 1 s and 250000 us of user time with 50000 us of
    // system time give 1.3. With several busy threads the sum can grow faster than the clock on
    // the wall.
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The main task's loop while the dialog waits: what the application's
// main loop does between processes.
void RunMainFor(double inSeconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(inSeconds);
    // The end time and gDone are checked once per turn, so a wait can run over by about one 100 ms
    // sleep. Callers that need the exact span must measure it themselves, as the benchmark does.
    while (std::chrono::steady_clock::now() < end && !gDone) {
        scanprocess(true, true);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

void BM_ModalDialogIdle(benchmark::State& state)
{
    (void)VTaskMgr::Init();
    if (V8ZTaskManager::Get() == nullptr)
        new V8ZTaskManager;
    initprocesses();
    // mkdtemp writes the final name into this array, so it can't be a string literal.
    char tmpl[] = "/tmp/ovak-bench-dialog-XXXXXX";
    if (::mkdtemp(tmpl) == nullptr) {
        state.SkipWithError("no temporary folder");
        return;
    }
    gRoot = std::string(tmpl) + "/";
    // Parents come first, because mkdir makes one level at a time.
    for (const char* d : {"Project", "Project/Sources", "Project/Sources/Forms", "Project/Sources/Forms/Idle"})
        ::mkdir((gRoot + d).c_str(), 0755);
    // The temporary stream closes at the end of the statement, so the form is complete on disk
    // before the task that loads it starts.
    std::ofstream(gRoot + "Project/Sources/Forms/Idle/form.8ZForm")
        << R"({"pages": [null, {"objects": {"a": {"type": "input", "left": 0, "top": 0, "width": 80, "height": 20}}}]})";
    VWindowServer::Get().Reset();
    V8ZEventDispatcher dispatcher;
    VWindowServer::Get().SetEventDispatcher(&dispatcher);
    V8ZWindowManager manager;
    V8ZWindowManager::SetApplicationManager(&manager);
    InstallFormRuntime();

    const double seconds = double(state.range(0));
    double percent = 0;
    for (auto _ : state) {
        // Cleared before the task exists; a gDone left true by an earlier turn would make
        // RunMainFor return at once.
        gDone = false;
        gWindow = VWindow();
        (void)New8ZTask(&DialogBody, 0, VString("dialog"), 4, uint32_t(0), nullptr, nullptr);
        RunMainFor(2);   // the dialog opens
        const double cpu0 = CpuSeconds();
        const auto t0 = std::chrono::steady_clock::now();
        RunMainFor(seconds);
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        // For example, 0.05 s of processor time over 10 s gives 0.5 percent and a goal_ratio of
        // 0.5. The scanprocess calls of the main loop are included.
        percent = 100.0 * (CpuSeconds() - cpu0) / wall;
        (void)VWindowServer::Get().PostKey(kEventSub_KeyDown, VString(), 53, 0, gWindow);
        // Keeps the main loop turning until the task sets gDone, so no second dialog starts while
        // one is still open.
        while (!gDone)
            RunMainFor(0.1);
    }
    if (!gOpened) {
        state.SkipWithError("the dialog did not open");
        return;
    }
    state.counters["cpu_percent"] = percent;
    state.counters["goal_percent"] = 1.0;
    state.counters["goal_ratio"] = percent / 1.0;
    V8ZWindowManager::SetApplicationManager(nullptr);
    VWindowServer::Get().SetEventDispatcher(nullptr);
    VWindowServer::Get().Reset();
    (void)VFolder(VFilePath(VString(gRoot.c_str()))).Delete(true);   // a temporary folder: best effort
}
// The argument is the measured wait in seconds. The reported time also holds the 2 s for opening
// and the closing, so about 12 s in all; the result to read is in the counters. The fixed single
// iteration stops the library from repeating the wait to choose a count.
BENCHMARK(BM_ModalDialogIdle)->Arg(10)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
