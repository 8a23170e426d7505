#include "Sources/CoreRuntime/detail/VOnEventCallBackController.h"

#include <cstring>

#include "Sources/CoreRuntime/VProcessWindowStacks.h"
#include "interpreter/processes/V8ZProcesses.h"
#include "interpreter/processes/V8ZScheduler.h"
#include "interpreter/run/V8ZTaskLanguageBridge.h"
#include "interpreter/processes/V8ZWorker.h"
#include "interpreter/context/VDBLanguageContext_interpreted.h"
#include "opening/events/V8ZApplicationEvents.h"
#include "opening/windows/V8ZWindows.h"
#include "opening/windows/VWindowStack.h"
#include "platform/gui/MacLegacyTypes.h"
#include "platform/gui/VEvent.h"
#include "platform/gui/VWindowMgr.h"
#include "platform/ipc/VTask.h"
#include "values/context/VMethodInfo.h"
#include "values/datasources/VDataSources.h"

namespace ovak {

namespace {

constexpr int32_t kEventTaskType = -8;
constexpr int32_t kDeathWaitMs = 20000;
constexpr int32_t kWaitTicks = 60;
constexpr uint16_t kLegacyFunctionKeyChar = 0x10;
constexpr uint16_t kLegacyPassOnCode = 47;

// The six event variables of the process, as the language names them.
struct EventVariables {
    int32_t fMouseDown = 0;
    int32_t fMouseX = 0;
    int32_t fMouseY = 0;
    int32_t fMouseProc = 0;
    int32_t fKeyCode = 0;
    int32_t fModifiers = 0;
};

void WriteLong(VDBLanguageContext* inContext, const char* inName, int32_t inValue)
{
    VRefPtr<VDataSource> source = AdoptRef<VDataSource>(
        new (std::nothrow) VDataSource_variable(inContext, uint8_t(1), VString(inName), kDSOpt_Convert));
    if (source)
        (void)source->SetLong(inValue);
}

void WriteVariables(VDBLanguageContext* inContext, const EventVariables& inValues)
{
    WriteLong(inContext, "MouseDown", inValues.fMouseDown);
    WriteLong(inContext, "MouseX", inValues.fMouseX);
    WriteLong(inContext, "MouseY", inValues.fMouseY);
    WriteLong(inContext, "MouseProc", inValues.fMouseProc);
    WriteLong(inContext, "KeyCode", inValues.fKeyCode);
    WriteLong(inContext, "Modifiers", inValues.fModifiers);
}

}   // namespace

VOnEventCallBackController* GetOnEventCallBackController()
{
    static VOnEventCallBackController* sController = new VOnEventCallBackController;
    return sController;
}

void ProcessPostEventToOwner(V8ZEvent* inEvent)
{
    if (inEvent == nullptr)
        return;
    int32_t owner = -1;
    auto* app = dynamic_cast<V8ZApplicationEvent*>(inEvent);
    if (app != nullptr && app->GetToolboxEvent() != nullptr && !app->GetToolboxEvent()->GetWindow().IsNull())
        owner = getprocessid(app->GetToolboxEvent()->GetWindow());
    else if (frontProcess > 0)
        owner = frontProcess;
    ProcessPost8ZEvent(inEvent, owner);
}

uint32_t VOnEventCallBackController::StartOptionsFor(const VString& inProcessName)
{
    return (!inProcessName.IsEmpty() && inProcessName.GetUniChar(1) == '$') ? 0x4Eu : 0x4Fu;
}

VString VOnEventCallBackController::GetMethodName() const
{
    StLocker lock(&fLock);
    return fMethodName;
}

VTask* VOnEventCallBackController::RetainVTask() const
{
    int32_t number = 0;
    uint32_t id = 0;
    {
        StLocker lock(&fLock);
        number = fProcess;
        id = fProcessID;
    }
    if (number == 0)
        return nullptr;
    VRefPtr<V8ZTaskConcrete> process = AdoptRef(GetTaskuserForIndexAndID(number, id));
    if (!process || process->GetTask() == nullptr)
        return nullptr;
    process->GetTask()->Retain();
    return process->GetTask();
}

bool VOnEventCallBackController::IsActive() const
{
    VRefPtr<VTask> task = AdoptRef(RetainVTask());
    return task && task->GetState() == TS_RUNNING;
}

void VOnEventCallBackController::KillTask()
{
    if (VRefPtr<VTask> task = AdoptRef(RetainVTask()))
        task->Kill();
}

bool VOnEventCallBackController::Start(VDBLanguageRoot* inRoot, const VString& inProcessName,
                                       const VString& inMethodName)
{
    {
        VRefPtr<VMethodInfo> method = AdoptRef(RetainRootMethodInfo(inRoot, inMethodName));
        StLocker lock(&fLock);
        fMethodName = inMethodName;
        fHasMethod = bool(method);
    }
    if (VRefPtr<VTask> task = AdoptRef(RetainVTask())) {
        if (task->GetState() < TS_DYING) {
            task->SetName(inProcessName);
            int32_t number = GetProcessNumber();
            if (VRefPtr<V8ZTaskConcrete> process = AdoptRef(Get8ZTask(number)))
                process->SetName(inProcessName);
            return true;
        }
        (void)Post8ZCommand(GetProcessNumber(), OsType(0), int16_t(0), int32_t(0));
        (void)task->WaitForDeath(kDeathWaitMs);
    }
    auto options = AdoptRef(new VTaskStartupOptions(StartOptionsFor(inProcessName), nullptr));
    options->SetLanguageRoot(inRoot);
    VRefPtr<IRefCountable> token = AdoptRef(RetainCurrentLoginToken());
    Retain();   // the process's reference, released when its body ends
    uint32_t id = 0;
    const int32_t number =
        New8ZTask(&_RunProc, 0, inProcessName, kEventTaskType, options.Get(), token.Get(), this, &id);
    // The process holds its own reference to its parameters.
    Release();
    return number > 0;
}

void VOnEventCallBackController::_RunProc(V8ZTaskConcrete* inProcess, IRefCountable* inParams)
{
    if (auto* controller = dynamic_cast<VOnEventCallBackController*>(inParams))
        controller->_Run(inProcess);
}

void VOnEventCallBackController::_Run(V8ZTaskConcrete* inProcess)
{
    const int32_t number = inProcess->GetNumber();
    {
        StLocker lock(&fLock);
        fProcess = number;
        fProcessID = inProcess->GetUniqueID();
    }
    VDBLanguageContext* context = inProcess->GetLanguageContext();
    if (context != nullptr)
        WriteVariables(context, EventVariables());
    setpriorityevent(number);
    V8ZScheduler* scheduler = V8ZScheduler::Get();
    while (inProcess->GetTask() != nullptr && inProcess->GetTask()->GetState() < TS_DYING && !quit.load()) {
        gardeevent = true;
        (void)VTask::ExecuteMessages(true);
        SetCurrent8ZEvent(nullptr);
        processinfo* record = scheduler != nullptr ? scheduler->GetRecord(number) : nullptr;
        if (record == nullptr)
            break;
        VRefPtr<V8ZEvent> event = AdoptRef(record->fEventQueue.Get(true, nullptr));
        if (!event) {
            scheduler->WaitForEvent(kWaitTicks);
            event = AdoptRef(record->fEventQueue.Get(true, nullptr));
        }
        if (!event)
            continue;
        SetCurrent8ZEvent(event.Get());
        if (auto* interpreted = VDBLanguageContext_interpreted::From(context))
            interpreted->SetError(0);
        _HandleEvent(inProcess, event.Get());
        SetCurrent8ZEvent(nullptr);
    }
    StLocker lock(&fLock);
    if (fProcess == number) {
        if (getpriorityevent() == number)
            setpriorityevent(-1);
        fProcess = 0;
        fProcessID = 0;
    }
}

void VOnEventCallBackController::_HandleEvent(V8ZTaskConcrete* inProcess, V8ZEvent* inEvent)
{
    auto* app = dynamic_cast<V8ZApplicationEvent*>(inEvent);
    VEvent* toolbox = app != nullptr ? app->GetToolboxEvent() : nullptr;
    if (app != nullptr && toolbox == nullptr && app->GetCommand() == nullptr) {
        // A legacy record: code 47 goes on, the rest acts by itself.
        if (app->GetRecord().what == kLegacyPassOnCode)
            ProcessPostEventToOwner(inEvent);
        else
            (void)app->Execute();
        return;
    }
    VDBLanguageContext* context = inProcess->GetLanguageContext();
    if (toolbox != nullptr && toolbox->GetKind() == kEventKind_Key) {
        if (toolbox->GetSubKind() != kEventSub_KeyDown)
            return;   // only presses reach the method
        const auto& key = static_cast<const VKeyEvent&>(*toolbox);
        const uint32_t message = GetKeyEventMacMessage(key, nullptr, true);
        EventVariables values;
        values.fKeyCode = int32_t(message & 0xFF);
        if (values.fKeyCode == kLegacyFunctionKeyChar)
            values.fKeyCode = -int32_t((message >> 8) & 0xFF);
        values.fModifiers = GetKeyEventMacModifiers(key);
        if (context != nullptr)
            WriteVariables(context, values);
        _CallOnEventProc(inProcess, inEvent);
        return;
    }
    if (toolbox != nullptr && toolbox->GetKind() == kEventKind_Mouse) {
        if (toolbox->GetSubKind() == kEventSub_MouseUp) {
            ProcessPostEventToOwner(inEvent);
            return;
        }
        const auto& mouse = static_cast<const VMouseEvent&>(*toolbox);
        VWindow window = VWindowMgr::Get().FindWindowByHit(mouse.GetPosition());
        if (window.IsNull())
            window = toolbox->GetWindow();
        if (window.IsNull()) {
            if (VRefPtr<VWindowStack> stack = AdoptRef(RetainProcessWindowStack(inProcess->GetNumber())))
                window = stack->GetTopWindow();
        }
        EventVariables values;
        VPoint local = window.IsNull() ? mouse.GetPosition() : window.GlobalToLocal(mouse.GetPosition());
        values.fMouseX = int32_t(local.x);
        values.fMouseY = int32_t(local.y);
        values.fMouseProc = window.IsNull() ? 0 : getprocessid(window);
        values.fMouseDown = 1;
        // A secondary click (control or contextual) carries 0x1000.
        values.fModifiers = GetMouseEventMacModifiers(mouse);
        if (context != nullptr)
            WriteVariables(context, values);
        _CallOnEventProc(inProcess, inEvent);
        return;
    }
    if (app != nullptr)
        (void)app->Execute();
}

void VOnEventCallBackController::_CallOnEventProc(V8ZTaskConcrete* inProcess, V8ZEvent* inEvent)
{
    VString name;
    {
        StLocker lock(&fLock);
        if (!fHasMethod)
            return;
        name = fMethodName;
    }
    VRefPtr<V8ZEvent> keep(inEvent);
    auto* context = VDBLanguageContext_interpreted::From(inProcess->GetLanguageContext());
    if (context == nullptr)
        return;
    champvar_template<256> cells[1];
    std::memset(cells, 0, sizeof cells);
    cells[0].fKind = CV_Undefined;
    const int32_t result = context->ExecuteProjectMethod(name, 0, cells);
    DisposeCV(&cells[0]);
    if (result != 0) {
        // A failing method ends the process: its error shows once, not at
        // every following event.
        if (inProcess->GetTask() != nullptr)
            inProcess->GetTask()->Kill();
    }
    if (gardeevent)
        ProcessPostEventToOwner(inEvent);
}

}   // namespace ovak
