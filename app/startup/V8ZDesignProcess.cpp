// The Design process of the development application: making it, its loop
// of commands and window events, what it shows when the Design environment
// is entered, and the first process's wait while the Design environment
// stands in for an interface of the database's own.
#include "app/startup/detail/V8ZDesignProcess.h"

#include <atomic>

#include "app/detail/V8ZApplication.h"
#include "app/commands/detail/V8ZAppMenus.h"
#include "prefs/V8ZPrefsKeys.h"
#include "app/startup/detail/EnvironmentChecks8Z.h"
#include "app/startup/detail/V8ZCustomMenus.h"
#include "app/startup/detail/V8ZUserMode.h"
#include "design/debugger/VMethodEditor.h"
#include "design/explorer/VExplorer.h"
#include "design/explorer/VExplorerUpdates.h"
#include "design/toolkit/VToolKit.h"
#include "formeditor/VFormEditorMgr_JSON.h"
#include "forms/model/VJSONFormLoader.h"
#include "forms/records/VFormInfo.h"
#include "forms/runtime/VDataEntry.h"
#include "forms/runtime/VFormWindows.h"
#include "forms/runtime/VDial8Z.h"
#include "interpreter/processes/V8ZProcesses.h"
#include "interpreter/processes/V8ZScheduler.h"
#include "interpreter/processes/V8ZTask.h"
#include "interpreter/processes/V8ZTaskManager.h"
#include "opening/events/V8ZApplicationEvents.h"
#include "opening/menus/VMenuBarControllers.h"
#include "opening/windows/V8ZDesignWindows.h"
#include "opening/windows/V8ZWindowManager.h"
#include "opening/windows/V8ZWindowServices.h"
#include "opening/windows/V8ZWindows.h"
#include "opening/V8ZHostDatabase.h"
#include "platform/core/VError.h"
#include "platform/gui/VAlert.h"
#include "platform/gui/VWindowServer.h"
#include "platform/ipc/VTask.h"

namespace ovak {

namespace {

// Set by kDesignCommand_End, read by the Design process's loop.
std::atomic<bool> sEndRequested{false};

bool IsDying(const V8ZTaskConcrete* inProcess)
{
    return inProcess == nullptr || (inProcess->GetTask() != nullptr && inProcess->GetTask()->IsDying());
}

bool IsQuitting()
{
    const V8ZApplication* app = V8ZApplication::sSingleton;
    return quitglobal.load() || (app != nullptr && app->IsQuitting());
}

// The Design process when it still runs, 0 otherwise.
int32_t LiveDesignProcess()
{
    const int32_t number = structprocess.load();
    if (number <= 0)
        return 0;
    VRefPtr<V8ZTaskConcrete> process = AdoptRef(Get8ZTask(number));   // Get8ZTask retains
    return process && process->IsAlive() ? number : 0;
}

// The application's menu bar becomes the bar of the process and, the
// process coming to the front, the bar the display shows.
void ShowDesignMenuBar(int32_t inProcess)
{
    VApplicationMenuBarController* controller = GetApplicationMenuBarController();
    if (controller == nullptr)
        return;   // headless: there is no menu bar
    // Run > Test Application runs the database's own menu bar: without
    // one there is nothing to test.
    bool changed = false;
    V8ZAppMenus::Get().GetMenuBar().Set8ZCommandEnable(FourCC("TSAP"), okgoodbar(), changed);
    // Run > Runtime Explorer is offered only where it opens.
    const V8ZApplication* app = V8ZApplication::sSingleton;
    V8ZAppMenus::Get().GetMenuBar().Set8ZCommandEnable(FourCC("REXP"),
                                                       app != nullptr && app->IsRuntimeExplorerAllowed(0), changed);
    // Toolbox > Picture Library opens only where there is a library.
    V8ZAppMenus::Get().GetMenuBar().Set8ZCommandEnable(FourCC("TXPL"), toolkit_CommandHasPage(FourCC("TXPL")), changed);
    V8ZAppMenus::Get().SetStandardMenuBar(*controller, inProcess, 1);
    frontProcess = inProcess;
    controller->OnFrontProcessChanged(inProcess);
    controller->SynchronizeView();
}

}   // namespace

void FollowDesignMenuPreferences(const VPreferences*)
{
    VApplicationMenuBarController* controller = GetApplicationMenuBarController();
    const V8ZApplication* app = V8ZApplication::sSingleton;
    if (controller == nullptr || app == nullptr || LiveDesignProcess() == 0)
        return;
    bool changed = false;
    V8ZAppMenus::Get().GetMenuBar().Set8ZCommandEnable(FourCC("REXP"), app->IsRuntimeExplorerAllowed(0), changed);
    if (changed)
        controller->SynchronizeView();
}

namespace {

// What entering the Design environment shows: the application's menu bar
// and the Explorer (on its last page).
void EnterDesignEnvironment(int32_t inProcess)
{
    ShowDesignMenuBar(inProcess);
    if (!explorer_OpenWindow(0))
        VErrorContext::Current().Clear();   // the Explorer stays reachable from the Design menu
}

// What closes the design windows that closeallwind does not reach through
// their dialogs: the form editors (both kinds) and the Explorer.
void InstallDesignWindowClosers()
{
    VDesignWindowClosers closers;
    closers.fCloseFormEditors = [](bool) { VFormEditorMgr_JSON::CloseAllEditors(); };
    closers.fCloseExplorer = [] {
        if (VExplorer* explorer = VExplorer::Get(); explorer != nullptr && !explorer->IsClosed())
            explorer->Close();
    };
    SetDesignWindowClosers(closers);
    // The method editor opens in this process, from wherever it is asked.
    SetMethodEditorOpener(&OpenMethodEditorWindow);
}

// A form the form editor runs: its table (0: a project form) and name.
class RunFormRequest : public VObject, public IRefCountable {
public:
    RunFormRequest(int16_t inTable, const VString& inName) : fTable(inTable), fName(inName) {}
    int16_t fTable;
    VString fName;
};

// The body of the process that runs a form from the Design environment:
// the form from its file in a window of its own, as a dialog that ends
// when the window closes; the editor that asked stays as it was.
void RunFormProcess(V8ZTaskConcrete*, IRefCountable* inParams)
{
    auto* request = dynamic_cast<RunFormRequest*>(inParams);
    V8ZDatabase_application* host = gDatabase_application;
    if (request == nullptr || host == nullptr)
        return;
    StHostLanguageContext language(host);
    V8ZTaskConcrete* me = GetCurrent8ZTask();
    VDBLanguageContext* context = me != nullptr ? me->GetLanguageContext() : nullptr;
    VDB8ZTableProxy* table = request->fTable != 0 ? host->GetCritHandle(request->fTable) : nullptr;
    VRefPtr<VFormInfo> info = AdoptRef(VJSONFormLoader::CreateFormInfo(host, table, nullptr, request->fName));
    auto* form = info ? const_cast<VJSONForm*>(info->GetJSONForm()) : nullptr;
    if (context == nullptr || form == nullptr) {
        VErrorContext::Current().Clear();
        VAlert::Alert(VString("The form could not be run."), request->fName);
        return;
    }
    const VWindow window =
        NewFormWindowFromLanguage(context, form, 8, kFormWindow_CenterH, kFormWindow_CenterV, nullptr, VWindow());
    if (window.IsNull()) {
        VErrorContext::Current().Clear();
        VAlert::Alert(VString("The form could not be run."), request->fName);
        return;
    }
    // A form without a title of its own shows its name.
    if (window.GetTitle().IsEmpty())
        VWindowServer::Get().SetTitle(window, request->fName);
    int32_t error = 0;
    (void)dialogue(context, host, form, &error);
    myDisposeWindow(window);
}

void RunFormInOwnProcess(int16_t inTable, const VString& inName)
{
    VRefPtr<RunFormRequest> request = AdoptRef(new RunFormRequest(inTable, inName));
    VString title("Run form: ");
    title.AppendString(inName);
    if (!New8ZTask(&RunFormProcess, 0, title, 0, nullptr, request.Get()))
        VErrorContext::Current().Clear();
}

// One command of the Design process: its own, then the application's
// dispatch (which, in this process, carries out the design commands).
void HandleDesignCommand(int32_t inProcess, const V8ZCommand& inCommand)
{
    if (inCommand.fCode == kDesignCommand_End) {
        sEndRequested = true;
        return;
    }
    if (inCommand.fCode == FourCC("RUNF")) {
        RunFormInOwnProcess(inCommand.fParam1, inCommand.fText);
        return;
    }
    if (inCommand.fCode == OsType(kDesignCommand_OpenMethodEditors)) {
        OpenRequestedMethodEditors();
        return;
    }
    if (inCommand.fCode == FourCC("DSMD")) {
        EnterDesignEnvironment(inProcess);
        return;
    }
    if (inCommand.fCode == FourCC("sALL")) {
        saveallwind();   // File > Save All: every design window of the process saves
        return;
    }
    if (inCommand.fCode == FourCC("CLOS")) {
        // File > Close, when no form editor took it, closes the process's
        // window in front as its close box does (an object library's, say):
        // the close box's command, for a window, goes to its data entry,
        // which this loop would otherwise take it from.
        VWindow window;
        if (inCommand.fWindow != 0)
            Find8ZWindowByID(inCommand.fWindow, window);
        else
            window = GetFrontDocument8ZWindow();
        if (window.IsNull() || getprocessid(window) != inProcess)
            return;
        if (inCommand.fWindow == 0)
            PostCloseWindowCommand(window);
        else if (auto* entry = dynamic_cast<saisierec_runtime*>(GetZFromWindow(window)))
            (void)entry->Handle8ZCommand(inCommand);
        return;
    }
    if (V8ZApplication* app = V8ZApplication::sSingleton)
        (void)app->Process8ZCommand(inCommand);   // a command nobody carries out is dropped
}

// The Design process's body: commands first, then the events of its
// windows (the Explorer's palette first, then data entry of the dialogs),
// then the idle time of its dialogs; it ends with the application, when it
// is killed, or when Design mode is left.
void designtache(V8ZTaskConcrete* inProcess, IRefCountable*)
{
    const int32_t me = inProcess->GetNumber();
    EnterDesignEnvironment(me);
    while (!sEndRequested && !IsQuitting() && !IsDying(inProcess)) {
        V8ZCommand command;
        if (RetainNext8ZEvent(0, command)) {
            HandleDesignCommand(me, command);
            continue;
        }
        {
            V8ZEventScope scope;
            if (V8ZEvent* event = scope.WaitNext8ZEvent(6)) {
                Event8ZRecord record = GetEventRecord(event);
                if (!EventDial8ZPalette(&record))
                    (void)drivesaisie(nullptr, event);
            }
        }
        IdleDial8ZPalettes();
        IdleModelessDialogs();
        explorer_IdleCheckProjectFiles();
    }
    closeallwind();
    int32_t expected = me;
    (void)structprocess.compare_exchange_strong(expected, -1);
    sEndRequested = false;
}

}   // namespace

bool structure(bool inEnter)
{
    if (const int32_t design = LiveDesignProcess()) {
        if (inEnter)
            (void)Post8ZCommand(design, FourCC("DSMD"), 0, 0);
        return true;
    }
    if (!okstruct() || IsQuitting())
        return false;
    sEndRequested = false;
    InstallDesignWindowClosers();
    int32_t number = 0;
    if (!New8ZTask(&designtache, 0, VString("Design process"), kDesignProcessType, nullptr, nullptr, &number) ||
        number <= 0) {
        VErrorContext::Current().Clear();
        return false;
    }
    structprocess = number;
    return true;
}

bool HasDatabaseWindow()
{
    V8ZWindowManager* manager = V8ZWindowManager::GetApplicationManager();
    if (manager == nullptr)
        return false;
    const int32_t design = structprocess.load();
    const VWindow userMode = GetUserModeWindow();
    V8ZWindowStateIterator it(manager);
    for (V8ZWindowState* state = it.GetState(); state != nullptr; state = it.GetNextState()) {
        if (state->fProcess <= 0 || state->fProcess == design || state->fWindow == userMode)
            continue;
        if (state->fWindow.IsVisible())
            return true;
    }
    return false;
}

bool DesignModeLoop()
{
    V8ZTaskConcrete* me = GetCurrent8ZTask();
    bool entered = LiveDesignProcess() != 0;
    while (!IsQuitting() && !IsDying(me)) {
        if (!entered && !HasDatabaseWindow())
            entered = structure(true);
        V8ZCommand command;
        if (RetainNext8ZEvent(0, command)) {
            if (command.fCode == FourCC("TSAP") && okgoodbar()) {
                // The database's own interface is tested: Design mode ends
                // with it when the preference says so.
                const V8ZApplication* app = V8ZApplication::sSingleton;
                const bool exitDesign = app != nullptr && app->GetPreferences() != nullptr &&
                                        app->GetPreferences()->GetValue(Prefs8Z::automatic_exit_design);
                if (exitDesign && LiveDesignProcess() != 0)
                    (void)Post8ZCommand(structprocess.load(), kDesignCommand_End, 0, 0);
                return true;
            }
            if (command.fCode == FourCC("DSMD")) {
                entered = structure(true);
                continue;
            }
            if (V8ZApplication* app = V8ZApplication::sSingleton)
                (void)app->Process8ZCommand(command);
            continue;
        }
        V8ZEventScope scope;
        if (V8ZEvent* event = scope.WaitNext8ZEvent(6)) {
            Event8ZRecord record = GetEventRecord(event);
            if (!EventDial8ZPalette(&record))
                (void)drivesaisie(nullptr, event);
        }
    }
    return false;
}

}   // namespace ovak
