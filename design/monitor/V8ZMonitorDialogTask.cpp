// The administration window's process: starting it, its loop of commands
// and idle steps, opening the window once the monitor is ready, and the
// bounded stop.
#include "design/monitor/V8ZMonitorDialogTask.h"

#include "clientserver/server/V8ZServer.h"
#include "design/monitor/V8ZMonitor.h"
#include "design/monitor/detail/V8ZMonitorDialog.h"
#include "forms/runtime/VDataEntry.h"
#include "interpreter/processes/V8ZProcesses.h"
#include "interpreter/processes/V8ZScheduler.h"
#include "interpreter/processes/V8ZTask.h"
#include "opening/V8ZDatabase_application.h"
#include "opening/V8ZHostDatabase.h"
#include "opening/events/V8ZApplicationEvents.h"
#include "platform/ipc/VTask.h"
#include "values/VLocalizedStrings.h"

namespace ovak {

V8ZMonitorDialogTask* V8ZMonitorDialogTask::sInstance = nullptr;

namespace {

// The parameter object the process starts with.
class V8ZMonitorDialogTask_Parameters : public VObject, public IRefCountable {
public:
    explicit V8ZMonitorDialogTask_Parameters(V8ZMonitorDialogTask* inTask) : fTask(inTask) {}
    V8ZMonitorDialogTask* fTask;
};

}   // namespace

V8ZMonitorDialogTask::~V8ZMonitorDialogTask()
{
    if (VTask* task = fTask.exchange(nullptr))
        task->Release();
}

bool V8ZMonitorDialogTask::StartTaskAndShow()
{
    V8ZDatabase_application* app = gDatabase_application;
    // A database that nobody else reaches has nothing to administer.
    if (app == nullptr || (!app->IsRemote() && clientserver_GetApplicationServer() == nullptr))
        return false;
    if (sInstance != nullptr) {
        sInstance->OpenMonitor();
        return true;
    }
    auto* object = new V8ZMonitorDialogTask;
    auto* params = new V8ZMonitorDialogTask_Parameters(object);
    sInstance = object;
    int32_t number = 0;
    const bool started =
        New8ZTask(&V8ZMonitorDialogTask::_RunProc, 0, gs("WinTitle_8ZServerAdministration", "Server Administration"),
                  kProcessType, nullptr, params, &number);
    params->Release();   // the process holds its own reference while it runs
    if (!started || number <= 0) {
        if (sInstance == object)
            sInstance = nullptr;
        object->Release();
        return false;
    }
    object->fProcessNumber.store(number);
    return sInstance != nullptr;
}

void V8ZMonitorDialogTask::_RunProc(V8ZTaskConcrete* inProcess, IRefCountable* inParameter)
{
    auto* params = dynamic_cast<V8ZMonitorDialogTask_Parameters*>(inParameter);
    if (params == nullptr || params->fTask == nullptr)
        return;
    V8ZMonitorDialogTask* object = params->fTask;
    object->_Run(inProcess);
    if (sInstance == object)
        sInstance = nullptr;
    object->Release();
}

void V8ZMonitorDialogTask::_Run(V8ZTaskConcrete* inProcess)
{
    fProcessNumber.store(inProcess->GetNumber());
    if (VTask* task = inProcess->GetTask()) {
        task->Retain();
        SetMessagingTask(task->GetID());   // the monitor's signals reach the process
        if (VTask* old = fTask.exchange(task))
            old->Release();
    }
    if (V8ZMonitorDialog::sInstance != nullptr)
        return;
    // Held for the process's life: closing de-initialises the monitor, whose
    // singleton may go before the process disconnects from it.
    VRefPtr<V8ZMonitor> monitor(V8ZMonitor::Get());
    monitor->GetSignal_WillDeInit().Connect(this, &V8ZMonitorDialogTask::_MonitorWillDeInit_Message_CloseIt);
    OpenMonitor();
    VTask* self = VTask::GetCurrent();
    while (self != nullptr && self->GetState() <= TS_RUNNING) {
        V8ZCommand command;
        if (RetainNext8ZEvent(0, command)) {
            (void)_Process8ZCommand(command);
            continue;
        }
        {
            // The window's clicks and keys reach its page through the data
            // entry of the window they belong to.
            V8ZEventScope scope;
            if (V8ZEvent* event = scope.WaitNext8ZEvent(6))
                (void)drivesaisie(nullptr, event);
        }
        IdleModelessDialogs();
        if (V8ZMonitorDialog* window = V8ZMonitorDialog::sInstance)
            window->Idle();
    }
    if (V8ZMonitorDialog* window = V8ZMonitorDialog::sInstance)
        window->Close();
    _RequestClosing();
    monitor->GetSignal_WillDeInit().Disconnect(this);
    monitor->GetSignal_DidInit().Disconnect(this);
}

void V8ZMonitorDialogTask::_RequestClosing()
{
    if (fClosing.exchange(true))
        return;
    (void)V8ZMonitor::DeInit();
    KillTask();
}

void V8ZMonitorDialogTask::OpenMonitor()
{
    fClosing.store(false);
    if (clientserver_GetApplicationServer() == nullptr || !V8ZMonitor::Get()->IsInited())
        V8ZMonitor::Init(gDatabase_application);
    VTask* task = fTask.load();
    if (task == nullptr)
        return;
    if (VTask::GetCurrent() != task) {
        if (task->GetState() == TS_RUNNING)
            (void)Post8ZCommand(fProcessNumber.load(), FourCC("OpMo"), 0, 0);
        return;
    }
    if (V8ZMonitorDialog* window = V8ZMonitorDialog::sInstance) {
        (void)window->Show(true);
        return;
    }
    V8ZMonitor* monitor = V8ZMonitor::Get();
    if (!monitor->IsInited()) {
        monitor->GetSignal_DidInit().Connect(this, &V8ZMonitorDialogTask::_MonitorDidInit_Message_OpenIt);
        return;
    }
    auto* window = new V8ZMonitorDialog(monitor);
    if (!window->Show(true))
        delete window;   // the user may not administer the server
}

void V8ZMonitorDialogTask::_MonitorWillDeInit_Message_CloseIt()
{
    if (!fClosing.exchange(true))
        (void)V8ZMonitor::DeInit();
    KillTask();
}

void V8ZMonitorDialogTask::_MonitorDidInit_Message_OpenIt()
{
    V8ZMonitor::Get()->GetSignal_DidInit().Disconnect(this);
    OpenMonitor();
}

bool V8ZMonitorDialogTask::_Process8ZCommand(const V8ZCommand& inCommand)
{
    if (inCommand.fCode == FourCC("CLOS") || inCommand.fCode == FourCC("ClMo")) {
        _RequestClosing();
        return true;
    }
    if (inCommand.fCode == FourCC("OpMo")) {
        OpenMonitor();
        return true;
    }
    return false;
}

void V8ZMonitorDialogTask::KillTask()
{
    V8ZMonitorDialogTask* object = sInstance;
    if (object == nullptr)
        return;
    if (VTask* task = object->fTask.load())
        task->Kill();
    if (V8ZScheduler* scheduler = V8ZScheduler::Get())
        scheduler->WakeUpFiberEventQueue(object->fProcessNumber.load());
}

void V8ZMonitorDialogTask::Stop(bool inWait)
{
    V8ZMonitorDialogTask* object = sInstance;
    if (object == nullptr)
        return;
    object->_RequestClosing();
    VTask* task = object->fTask.load();
    if (!inWait || VTask::GetCurrent() == task)
        return;
    const int64_t deadline = VTaskMgr::GetMilliseconds() + 5000;
    auto waitWhile = [deadline](auto inCondition) {
        while (inCondition() && VTaskMgr::GetMilliseconds() < deadline) {
            StReleaseRunToken release;
            VTask::Sleep(250);
        }
    };
    waitWhile([task] { return sInstance != nullptr && task != nullptr && task->GetState() == TS_RUNNING; });
    V8ZDatabase_application* app = gDatabase_application;
    if (app != nullptr && app->IsRemote() && V8ZMonitor::Exists(true) &&
        !V8ZMonitor::Get()->_CurrentTaskIsIdleTask(false))
        waitWhile([] { return V8ZMonitor::Exists(true); });
}

void V8ZMonitorDialogTask::CloseIfUserIsNotAuthorized()
{
    V8ZMonitorDialogTask* object = sInstance;
    if (object == nullptr || V8ZMonitor::Get()->IsCurrentUserAuthorized() || object->fClosing.load())
        return;
    object->_RequestClosing();
}

}   // namespace ovak
