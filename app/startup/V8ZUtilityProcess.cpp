// The utility process (see the header).
#include "app/startup/V8ZUtilityProcess.h"

#include <cstring>
#include <vector>

#include "app/V8ZApplication.h"
#include "app/V8ZCoreApplication.h"
#include "app/startup/V8ZUserMode.h"
#include "database/V8ZDatabaseAccess.h"
#include "forms/runtime/VDataEntry.h"
#include "interpreter/V8ZProcesses.h"
#include "interpreter/V8ZTask.h"
#include "opening/V8ZDatabase_application.h"
#include "opening/V8ZHostDatabase.h"
#include "opening/events/V8ZApplicationEvents.h"
#include "opening/windows/V8ZWindows.h"
#include "platform/ipc/VTask.h"
#include "platform/gui/VWindowServer.h"
#include "values/ChampVar.h"

namespace ovak {

std::atomic<int32_t> gUtilityTaskPID{-1};

namespace {

// The host database's method for the application's system events.
constexpr short kDatabaseMethod_OnSystemEvent = 14;
// Its event codes.
constexpr int32_t kSystemEvent_Background = 1;
constexpr int32_t kSystemEvent_Foreground = 2;
// The process type of the utility process.
constexpr int32_t kUtilityProcessType = -7;
// The process ends after this long without activity.
constexpr int64_t kUtilityIdleEndMs = 600 * 1000;

bool sLastSeenActive = true;

V8ZDatabase_application* Host() { return dynamic_cast<V8ZDatabase_application*>(db_GetHostDatabase()); }

void RunSystemEventMethod(int32_t inEvent)
{
    V8ZDatabase_application* host = Host();
    V8ZTaskConcrete* me = GetCurrent8ZTask();
    if (host == nullptr || me == nullptr || me->GetLanguageContext() == nullptr)
        return;
    // Cell 0 takes the (dropped) result, cell 1 the event.
    champvar_template<256> cells[2];
    std::memset(cells, 0, sizeof cells);
    cells[0].fKind = CV_Undefined;
    cells[1].fKind = CV_Long;
    cv_Set(cells[1], kCVOffPayload, inEvent);
    (void)db_ExecuteDatabaseMethod(host, me->GetLanguageContext(), kDatabaseMethod_OnSystemEvent, 1, cells);
    DisposeCV(&cells[0]);
    DisposeCV(&cells[1]);
}

bool IsDying(V8ZTaskConcrete* inTask)
{
    V8ZApplication* app = V8ZApplication::sSingleton;
    return inTask == nullptr || inTask->GetTask() == nullptr || inTask->GetTask()->IsDying() ||
           inTask->IsAbortRequested() || quitglobal || (app != nullptr && app->IsQuitting());
}

void UtilityTaskProc(V8ZTaskConcrete* inTask, IRefCountable*)
{
    gUtilityTaskPID = inTask->GetNumber();
    // It acts for the user logged in the first process.
    if (VRefPtr<IRefCountable> own = AdoptRef(inTask->GetLoginToken()); !own && Host() != nullptr)
        if (VRefPtr<V8ZTaskConcrete> first = AdoptRef(Get8ZTask(1)); first && first.Get() != inTask) {
            VRefPtr<IRefCountable> token = AdoptRef(first->GetLoginToken());
            if (token)
                inTask->SetLoginToken(token.Get());
        }
    StHostLanguageContext language(Host());
    int64_t lastActivity = VTaskMgr::GetMilliseconds();
    while (!IsDying(inTask)) {
        V8ZCommand command;
        if (RetainNext8ZEvent(0, command)) {
            lastActivity = VTaskMgr::GetMilliseconds();
            if (command.fCode == FourCC("ApMB") || command.fCode == FourCC("ApMF")) {
                RunSystemEventMethod(command.fCode == FourCC("ApMB") ? kSystemEvent_Background
                                                                     : kSystemEvent_Foreground);
            } else if (V8ZApplication* app = V8ZApplication::sSingleton) {
                (void)app->Process8ZCommand(command);
            }
            continue;
        }
        {
            V8ZEventScope scope;
            if (V8ZEvent* event = scope.WaitNext8ZEvent(GetIdlingPeriodForAllFormsInCurrentProcess())) {
                lastActivity = VTaskMgr::GetMilliseconds();
                (void)drivesaisie(nullptr, event);
                continue;
            }
        }
        IdleWindows();
        // A long rest ends the process unless it shows a form.
        if (VTaskMgr::GetMilliseconds() - lastActivity > kUtilityIdleEndMs) {
            std::vector<saisierec*> forms;
            GetAllFormsInCurrentProcess(forms);
            if (forms.empty())
                break;
        }
    }
    gUtilityTaskPID = -1;
}

}   // namespace

int32_t LaunchUtilityTask()
{
    V8ZApplication* app = V8ZApplication::sSingleton;
    if (gUtilityTaskPID.load() == -1 && db_GetHostDatabase() != nullptr && !(app != nullptr && app->IsQuitting())) {
        int32_t number = -1;
        VString name("Utility process");
        if (New8ZTask(&UtilityTaskProc, 0, name, kUtilityProcessType, nullptr, nullptr, &number))
            gUtilityTaskPID = number;
    }
    return gUtilityTaskPID.load();
}

void KillUtilityTask()
{
    const int32_t number = gUtilityTaskPID.load();
    if (number == -1)
        return;
    if (VRefPtr<V8ZTaskConcrete> task = AdoptRef(Get8ZTask(number))) {
        task->Abort();
        // Wakes its wait so that it notices.
        (void)Post8ZCommand(number, FourCC("NULL"), 0, 0);
    }
    VTaskMgr::YieldNow();
}

void DoInBackgroundChanged(bool inBackground)
{
    enback = inBackground;
    V8ZDatabase_application* host = Host();
    if (host == nullptr || !application.load() || !db_IsDatabaseMethodDefined(host, kDatabaseMethod_OnSystemEvent))
        return;
    const int32_t number = LaunchUtilityTask();
    if (number != -1)
        (void)Post8ZCommand(number, FourCC(inBackground ? "ApMB" : "ApMF"), 0, 0);
}

void CheckApplicationInBackground()
{
    const bool active = VWindowServer::Get().IsApplicationActive();
    if (active == sLastSeenActive)
        return;
    sLastSeenActive = active;
    DoInBackgroundChanged(!active);
}

}   // namespace ovak
