// The closing of the database: exit method in its own process, abort
// requests to the other processes with two deadlines counted in ticks, the
// first process given its own time, and the closing steps only after every
// process has ended. A dialog that holds the quit back extends the wait.
#include "opening/services/V8ZDatabaseClosing.h"

#include <cstdlib>

#include "interpreter/processes/V8ZProcesses.h"
#include "interpreter/processes/V8ZTask.h"
#include "interpreter/processes/V8ZTaskManager.h"
#include "interpreter/processes/V8ZWorker.h"
#include "opening/events/V8ZUtilityTask.h"
#include "platform/ipc/VTask.h"

namespace ovak {

std::atomic<int32_t> countDialPendantQuit{0};
std::atomic<int32_t> numprocessauto{0};
std::atomic<uint32_t> gTimeToKill_t0{0};
std::atomic<uint32_t> gTimeToAbortExecution_t0{0};

void SetTimeToKill_t0(uint32_t inTicks)
{
    gTimeToKill_t0 = inTicks;
    gTimeToAbortExecution_t0 = inTicks;
}

uint32_t IV8ZClosingServices::GetTicks() { return uint32_t(VTaskMgr::GetMilliseconds() * 60 / 1000); }

namespace {

uint32_t Elapsed(uint32_t inNow, uint32_t inStart) { return inNow >= inStart ? inNow - inStart : inStart - inNow; }

bool IsSpared(int32_t inType) { return inType == -25 || inType == -15 || inType == -31 || inType == -32; }
bool IsNotFrozen(int32_t inType) { return inType == -31 || inType == -25 || inType == -15 || inType == -1; }

// The services for the exit process's body.
struct ExitParams : IRefCountable {
    explicit ExitParams(IV8ZClosingServices* inServices) : fServices(inServices) {}
    IV8ZClosingServices* fServices;
};

void Task8ZExitMethodProc(V8ZTaskConcrete*, IRefCountable* inParams)
{
    if (auto* params = dynamic_cast<ExitParams*>(inParams))
        params->fServices->RunExitMethod();
}

// Whether a process other than inSelf and not spared by the closing still
// runs; with inAbort each of them is asked to abort first.
bool OthersStillRunning(int32_t inSelf, bool inAbort)
{
    bool running = false;
    for (int32_t n = 1; n <= GetGreatest8ZTaskID(); ++n) {
        if (n == inSelf)
            continue;
        VRefPtr<V8ZTaskConcrete> process = AdoptRef(Get8ZTask(n));
        if (!process || IsSpared(process->GetType()))
            continue;
        if (inAbort)
            process->Abort();
        if (process->IsAlive() && process->GetType() != -1)
            running = true;
    }
    return running;
}

// Serves the main task's messages and gives the others a turn.
void Breathe()
{
    (void)VTask::ExecuteMessages(true);
    scanprocess(false, true);
}

}  // namespace

bool aborttask_async(int32_t inProcess)
{
    VRefPtr<V8ZTaskConcrete> process = AdoptRef(Get8ZTask(inProcess));
    if (!process)
        return false;
    process->Abort();
    return true;
}

void aborttask(int32_t inProcess)
{
    VRefPtr<V8ZTaskConcrete> process = AdoptRef(Get8ZTask(inProcess));
    if (!aborttask_async(inProcess) || !process)
        return;
    int64_t deadline = VTaskMgr::GetMilliseconds() + 20000;
    while (process->IsAlive() && VTaskMgr::GetMilliseconds() < deadline)
        Breathe();
}

void CallExitProc(IV8ZClosingServices& inServices)
{
    std::atomic<bool>& running = inServices.ExitMethodRunning();
    if (running.load())
        return;
    bool hasDatabase = inServices.GetStartupStatus() >= 0;
    if (!(hasDatabase ? (inServices.GetStartupStatus() == 2 || instartup.load()) : instartup.load()))
        return;
    running = true;
    if (inServices.IsDatabaseOpen()) {
        bool savedQuit = quit.exchange(false);
        bool savedMayQuit = peutquit.exchange(false);
        auto options = AdoptRef(new VTaskStartupOptions(14, nullptr));
        auto params = AdoptRef(new ExitParams(&inServices));
        uint32_t unique = 0;
        int32_t number = New8ZTask(&Task8ZExitMethodProc, 0, VString("$xx"), -16, options.Get(), nullptr,
                                   params.Get(), &unique);
        if (number > 0)
            WaitTaskTermination(number, unique);
        quit = savedQuit;
        peutquit = savedMayQuit;
    }
    running = false;
}

bool CloseDatabaseAndProcesses(IV8ZClosingServices& inServices)
{
    quitglobal = true;
    countDialPendantQuit = 0;
    V8ZTaskConcrete* current = GetCurrent8ZTask();
    int32_t self = current != nullptr ? current->GetNumber() : 0;
    if (current != nullptr)
        inServices.CloseAutoCloseModelessDialogs();

    // Processes in the Application-mode loop leave it.
    for (int32_t n = 1; n <= GetGreatest8ZTaskID(); ++n) {
        if (n != self)
            (void)Post8ZCommand(n, FourCC("cALP"), 0, 0);
    }

    // The exit method, once.
    if (inServices.ExitMethodRunning().load()) {
        while (inServices.ExitMethodRunning().load())
            Breathe();
    } else {
        CallExitProc(inServices);
    }

    while (inServices.IsBackupRunning())
        VTask::Sleep(100);
    numprocessauto = 0;
    if (inServices.IsWebServerRunning()) {
        inServices.StopWebServer();
        while (inServices.IsWebServerRunning())
            Breathe();
    }
    inServices.StopCooperativeExecutorTasks();
    quit = true;
    inServices.KillCompilerTask();
    KillUtilityTask();

    // The waiting loop.
    SetTimeToKill_t0(inServices.GetTicks());
    bool success = false;
    for (;;) {
        // The dialogs are read before the processes are counted: a dialog
        // that closes while they are counted gives them one more count, so
        // the close never fails on a count taken before the dialog went.
        bool dialogOpen = countDialPendantQuit.load() > 0;
        (void)OthersStillRunning(self, true);
        scanprocess(true, true);
        // Counted after the scan, so that a process that ended during it
        // does not make the close fail.
        bool running = OthersStillRunning(self, false);
        uint32_t elapsed = Elapsed(inServices.GetTicks(), gTimeToKill_t0.load());
        if (elapsed <= kTicksBeforeGivingUp) {
            if (!running && !dialogOpen && countDialPendantQuit.load() <= 0) {
                success = true;
                break;
            }
            continue;
        }
        if (dialogOpen || countDialPendantQuit.load() > 0)
            continue;
        success = !running;
        if (!success) {
            quit = false;
            for (int32_t n = 1; n <= GetGreatest8ZTaskID(); ++n) {
                VRefPtr<V8ZTaskConcrete> process = AdoptRef(Get8ZTask(n));
                if (n != self && process && process->IsAlive() && !IsNotFrozen(process->GetType()))
                    process->AskToFreeze();
            }
        }
        break;
    }
    countDialPendantQuit = 0;
    okkillpremieretache = true;

    // The first process gets its own time.
    if (GetGreatest8ZTaskID() > 0 && self != 1) {
        SetTimeToKill_t0(inServices.GetTicks());
        bool aborted = false;
        for (;;) {
            VRefPtr<V8ZTaskConcrete> first = AdoptRef(Get8ZTask(1));
            if (!first || !first->IsAlive())
                break;
            uint32_t elapsed = Elapsed(inServices.GetTicks(), gTimeToKill_t0.load());
            if (elapsed > kTicksBeforeGivingUp) {
                first->AskToFreeze();
                success = false;
                break;
            }
            if (elapsed > kTicksBeforeAbortingFirst && !aborted) {
                first->Abort();
                aborted = true;
            }
            Breathe();
        }
    }

    if (V8ZTaskManager* manager = V8ZTaskManager::Get())
        manager->ForgetAllWorkers();
    inServices.TellDatabaseWillClose();
    inServices.CheckQuitMode(success);
    if (success)
        inServices.CloseDatabase();
    inServices.CheckQuitMode(success);
    return success;
}

}  // namespace ovak
