// The utility process: its start, its event loop and its end.
#include "opening/events/V8ZUtilityTask.h"

#include "database/V8ZDatabaseAccess.h"
#include "interpreter/processes/V8ZProcesses.h"
#include "interpreter/processes/V8ZScheduler.h"
#include "interpreter/processes/V8ZTask.h"
#include "interpreter/processes/V8ZWorker.h"
#include "opening/chain/V8ZOpeningHost.h"
#include "opening/events/V8ZApplicationEvents.h"
#include "opening/windows/V8ZWindows.h"
#include "platform/gui/VTickClock.h"
#include "platform/gui/VWindowServer.h"
#include "platform/ipc/VTask.h"
#include "values/VLocalizedStrings.h"

namespace ovak {

// Runs one background process of the application, whose number is shared through this atomic, and
// the launcher, the killer and the process body all work on it. Launching creates the process and
// stores its number if none is stored. The body stores it again, then loops over commands first
// and events second until it is killed or has been idle too long. On its way out it puts -1 back.
// The two installed callbacks are read at different times: the root getter once per launch, the
// command handler anew for each command.
std::atomic<int32_t> gUtilityTaskPID{-1};

namespace {

// Null until the application installs it, and read only in LaunchUtilityTask, so a getter
// installed later does not reach a process that already runs.
std::atomic<VUtilityTaskRootGetter> sRootGetter{nullptr};
std::atomic<VUtilityTaskCommandHandler> sCommandHandler{nullptr};

// Whether a visible window belongs to the process.
bool ShowsWindows(int32_t inProcess)
{
    for (const VWindow& window : VWindowServer::Get().GetWindows())
        if (!window.IsClosed() && window.IsVisible() && getprocessid(window) == inProcess)
            return true;
    return false;
}

}   // namespace

void SetUtilityTaskLanguageRootGetter(VUtilityTaskRootGetter inGetter) { sRootGetter.store(inGetter); }

void SetUtilityTaskCommandHandler(VUtilityTaskCommandHandler inHandler) { sCommandHandler.store(inHandler); }

int32_t LaunchUtilityTask()
{
    const int32_t running = gUtilityTaskPID.load();
    // A stored number whose process is no longer valid does not count as running, and the launch
    // goes on.
    if (running != -1 && IsValidTaskID(running))
        return running;
    V8ZDatabase* database = db_GetHostDatabase();
    if (database == nullptr || opening_IsQuitting())
        return -1;
    VString name;
    Localize8ZString(178, 1, name);
    auto options = AdoptRef(new VTaskStartupOptions(kUtilityTaskStartFlags, database));
    if (VUtilityTaskRootGetter getter = sRootGetter.load())
        options->SetLanguageRoot(getter());
    // The new process is handed the caller's login token. When it ends up without one,
    // UtilityTaskProc borrows the token of process 1.
    VRefPtr<IRefCountable> token = AdoptRef(RetainCurrentLoginToken());
    const int32_t number =
        New8ZTask(&UtilityTaskProc, 0, name, kUtilityTaskType, options.Get(), token.Get(), nullptr, nullptr);
    if (number < 1)
        return -1;
    // The process records its number when it starts; a caller that posts
    // to it right away needs it now.
    int32_t expected = -1;
    (void)gUtilityTaskPID.compare_exchange_strong(expected, number);
    // The exchange replaces only -1. If the new process has already started and stored its number,
    // the exchange fails and leaves that value in place, and the number is returned either way.
    return number;
}

void KillUtilityTask()
{
    const int32_t number = gUtilityTaskPID.load();
    if (number == -1)
        return;
    VRefPtr<V8ZTaskConcrete> process = AdoptRef(Get8ZTask(number));
    if (process && process->GetTask() != nullptr)
        process->GetTask()->Kill();
    // The body may be waiting for an event, so its queue is woken to let it reach the IsDying
    // test. Only a caller that is itself a process yields. The end is not awaited, so the number
    // can still be set on return.
    if (V8ZScheduler* scheduler = V8ZScheduler::Get()) {
        scheduler->WakeUpFiberEventQueue(number);
        if (GetCurrent8ZTask() != nullptr)
            scheduler->Yield();
    }
}

void UtilityTaskProc(V8ZTaskConcrete* inProcess, IRefCountable*)
{
    const int32_t number = inProcess->GetNumber();
    gUtilityTaskPID = number;
    // A process started without a login takes the first process's.
    if (VRefPtr<IRefCountable> own = AdoptRef(inProcess->GetLoginToken()); !own && db_GetHostDatabase() != nullptr)
        if (VRefPtr<V8ZTaskConcrete> first = AdoptRef(Get8ZTask(1)))
            if (VRefPtr<IRefCountable> token = AdoptRef(first->GetLoginToken()))
                inProcess->SetLoginToken(token.Get());
    // The unsigned subtraction in the idle test stays right when the tick counter wraps: from
    // 4294967290 to 10 gives 16 ticks.
    uint32_t lastActivity = VTickClock::GetTicks();
    while (inProcess->GetTask() != nullptr && !inProcess->GetTask()->IsDying()) {
        V8ZCommand command;
        if (RetainNext8ZEvent(0, command)) {
            lastActivity = VTickClock::GetTicks();
            if (VUtilityTaskCommandHandler handler = sCommandHandler.load())
                handler(command);
            // Going back to the top takes all waiting commands before any event wait, and still
            // tests for a kill between two commands.
            continue;
        }
        {
            // Posted events that act by themselves (a drop on the
            // application) run inside the wait; they count as activity.
            V8ZEventScope scope;
            (void)scope.WaitNext8ZEvent(60);
            if (scope.GetEvent() != nullptr || scope.GetActedCount() > 0)
                lastActivity = VTickClock::GetTicks();
        }
        // A shown window keeps the process alive but does not count as activity. Once the idle
        // limit has passed, the process ends on the first pass that finds no visible window.
        if (VTickClock::GetTicks() - lastActivity > kUtilityTaskIdleEndTicks && !ShowsWindows(number))
            break;
    }
    // Clears the number only if it is still this process's own, so the number of another process
    // stored meanwhile survives.
    int32_t self = number;
    (void)gUtilityTaskPID.compare_exchange_strong(self, -1);
}

}   // namespace ovak
