// The application's part in the utility process (see the header).
#include "app/startup/detail/V8ZUtilityProcess.h"

#include <cstring>
#include <vector>

#include "app/detail/V8ZApplication.h"
#include "app/detail/V8ZCoreApplication.h"
#include "app/startup/detail/V8ZUserMode.h"
#include "database/V8ZDatabaseAccess.h"
#include "forms/runtime/VDataEntry.h"
#include "interpreter/processes/V8ZProcesses.h"
#include "interpreter/processes/V8ZTask.h"
#include "opening/V8ZDatabase_application.h"
#include "opening/V8ZHostDatabase.h"
#include "opening/events/V8ZApplicationEvents.h"
#include "opening/events/V8ZUtilityTask.h"
#include "opening/windows/V8ZWindows.h"
#include "platform/ipc/VTask.h"
#include "platform/gui/VWindowServer.h"
#include "values/ChampVar.h"

namespace ovak {

namespace {

// The host database's method for the application's system events.
constexpr short kDatabaseMethod_OnSystemEvent = 14;
// Its event codes.
constexpr int32_t kSystemEvent_Background = 1;
constexpr int32_t kSystemEvent_Foreground = 2;

// Starting at true means a first check that finds the application in front reports nothing, while
// one that finds it behind counts as a change.
bool sLastSeenActive = true;

// Null when there is no host database or when it is of another class, so callers test the result.
V8ZDatabase_application* HostApplication() { return dynamic_cast<V8ZDatabase_application*>(db_GetHostDatabase()); }

void RunSystemEventMethod(int32_t inEvent)
{
    // Looked up again here because the command was only posted, and the host may have changed
    // before it is handled.
    V8ZDatabase_application* host = HostApplication();
    if (host == nullptr)
        return;
    // The process's own language context, or one on the host's root.
    StHostLanguageContext language(host);
    // Read after the scope above is set up, since that scope may be what gives this process its
    // context.
    V8ZTaskConcrete* me = GetCurrent8ZTask();
    if (me == nullptr || me->GetLanguageContext() == nullptr)
        return;
    // Cell 0 takes the (dropped) result, cell 1 the event.
    champvar_template<256> cells[2];
    // Clearing comes first: it would wipe the kinds and the event number set below.
    std::memset(cells, 0, sizeof cells);
    cells[0].fKind = CV_Undefined;
    cells[1].fKind = CV_Long;
    cv_Set(cells[1], kCVOffPayload, inEvent);
    (void)db_ExecuteDatabaseMethod(host, me->GetLanguageContext(), kDatabaseMethod_OnSystemEvent, 1, cells);
    DisposeCV(&cells[0]);
    DisposeCV(&cells[1]);
}

// The commands posted to the utility process.
void HandleUtilityCommand(const V8ZCommand& inCommand)
{
    if (inCommand.fCode == FourCC("ApMB") || inCommand.fCode == FourCC("ApMF")) {
        // "ApMB" gives the method 1 and "ApMF" gives it 2.
        RunSystemEventMethod(inCommand.fCode == FourCC("ApMB") ? kSystemEvent_Background : kSystemEvent_Foreground);
    } else if (V8ZApplication* app = V8ZApplication::sSingleton) {
        (void)app->Process8ZCommand(inCommand);
    }
}

}   // namespace

void InstallUtilityProcessCommands() { SetUtilityTaskCommandHandler(&HandleUtilityCommand); }

void DoInBackgroundChanged(bool inBackground)
{
    // Set before the tests below, so the flag follows the application even when no method will
    // run.
    enback = inBackground;
    V8ZDatabase_application* host = HostApplication();
    if (host == nullptr || !application.load() || !db_IsDatabaseMethodDefined(host, kDatabaseMethod_OnSystemEvent))
        return;
    // With -1 there is no process to post to, and the event is dropped.
    const int32_t number = LaunchUtilityTask();
    if (number != -1)
        (void)Post8ZCommand(number, FourCC(inBackground ? "ApMB" : "ApMF"), 0, 0);
}

void CheckApplicationInBackground()
{
    const bool active = VWindowServer::Get().IsApplicationActive();
    if (active == sLastSeenActive)
        return;
    // Stored before the call, so a nested check sees no change and does not report it twice.
    sLastSeenActive = active;
    // The sense flips here: active false becomes inBackground true, which posts "ApMB".
    DoInBackgroundChanged(!active);
}

}   // namespace ovak
