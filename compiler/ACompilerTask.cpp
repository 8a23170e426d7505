// The compile task: its body, the compiler's yields and its end.
#include "compiler/detail/ACompilerTask.h"

#include "compiler/ACompiler.h"
#include "compiler/sdk/Z8CInterface.h"
#include "database/V8ZUserLockManager.h"
#include "platform/ipc/VTask.h"
#include "toolbox/tasks/VSyncEvent.h"

using namespace ovak;

namespace {

// Runs compiles one after another on a cooperative task of their own. Start hands in a project and
// wakes the loop of _Run, which compiles it and lets _Finish report the outcome, drop what was
// held for it and wake the waiter. During a compile YieldFromCompiler gives other tasks their
// turn, holds the compiler while paused and turns it back after an abort or a kill. A non-null
// fProject marks the task as busy, so it takes one project at a time.
constexpr int32_t kPauseStepMs = 250;
// How long a quit waits for the compiler to give the task back.
constexpr int32_t kKillDeadlineMs = 10000;
constexpr VSize kCompileTaskStack = 2 * 1024 * 1024;

}   // namespace

ACompilerTask* ACompilerTask::Create(ACompiler* inCompiler)
{
    if (inCompiler == nullptr)
        return nullptr;
    VRefPtr<ACompilerTask> task = AdoptRef(new ACompilerTask(inCompiler));
    task->fTask = AdoptRef(new VTask(nullptr, kCompileTaskStack, eTaskStyleCooperative, nullptr));
    task->fTask->SetName(VString("Compiler"));
    // The body keeps the task object for as long as it runs.
    ACompilerTask* self = RetainRefCountable(task.Get());
    task->fTask->SetRunFunction([self](VTask*) {
        const int32_t result = self->_Run();
        self->Release();
        return result;
    });
    // The body gives back its reference only when it runs, so a task that does not start must have
    // it released here.
    if (!task->fTask->Run()) {
        self->Release();
        return nullptr;
    }
    return task.Forget();
}

ACompilerTask::ACompilerTask(ACompiler* inCompiler) : fCompiler(inCompiler) {}

ACompilerTask::~ACompilerTask()
{
    if (fProject != nullptr)
        fProject->Release();
}

bool ACompilerTask::IsTaskRunning() const { return fTask != nullptr && fTask->GetState() <= TS_RUNNING; }

bool ACompilerTask::Start(IZ8CProject* inProject, int32_t inType, bool inInteractive, V8ZUserLock* inLock,
                          VSyncEvent* inEvent)
{
    // A refused start retains nothing and leaves the project, lock and event of a running compile
    // as they are.
    if (inProject == nullptr || fProject != nullptr || !IsTaskRunning())
        return false;
    inProject->Retain();
    fProject = inProject;
    fType = inType;
    fLock = VRefPtr<V8ZUserLock>(inLock);
    fEvent = VRefPtr<VSyncEvent>(inEvent);
    fAbort = false;
    fPaused = false;
    fInteractive = inInteractive;
    // Ends the idle wait of _Run, which could otherwise last its full 1000 ms before the project
    // is seen.
    fTask->SetMessageQueueEvent();
    return true;
}

int32_t ACompilerTask::_Run()
{
    VTask* me = VTask::GetCurrent();
    while (me != nullptr && !me->IsDying()) {
        if (fProject == nullptr) {
            (void)VTask::WaitAndExecuteMessages(1000);
            continue;
        }
        const bool succeeded = fCompiler->CompileProject(fProject, ACompiler::ProjectType(fType));
        _Finish(succeeded);
    }
    // A project handed over as the task went is never compiled.
    if (fProject != nullptr)
        _Finish(false);
    return 0;
}

void ACompilerTask::_Finish(bool inSucceeded)
{
    IZ8CProject* project = fProject;
    fProject = nullptr;
    fPass = 0;
    // A compile that ended well after an abort was requested still counts as failed, so this must
    // come before fAbort is cleared.
    fCompiler->TaskFinished(fType, inSucceeded && !fAbort);
    // The next project starts afresh.
    fAbort = false;
    fPaused = false;
    fLock = nullptr;
    // The member is emptied before the waiter wakes, so that a Start it makes can set an event of
    // its own.
    VRefPtr<VSyncEvent> event = std::move(fEvent);
    if (event != nullptr)
        (void)event->Unlock();
    if (project != nullptr)
        project->Release();
}

bool ACompilerTask::YieldFromCompiler()
{
    VTask* current = VTask::GetCurrent();
    auto running = [current]() { return current == nullptr || current->GetState() <= TS_RUNNING; };
    while (running() && !fAbort) {
        if (!fPaused) {
            VTaskMgr::Yield();
            // Asked again because an abort or a kill may have come while other tasks ran; true
            // lets the compiler go on, false makes it stop.
            return running() && !fAbort;
        }
        // An abort or a kill wakes this wait at once.
        (void)VTask::WaitAndExecuteMessages(kPauseStepMs);
    }
    return false;
}

void ACompilerTask::RequestAbort()
{
    fAbort = true;
    if (fTask != nullptr)
        fTask->SetMessageQueueEvent();
}

void ACompilerTask::KillTask()
{
    if (fTask == nullptr)
        return;
    // The abort makes the next yield return false, so a running compile unwinds and _Run can leave
    // its loop.
    if (fPass != 0 || fProject != nullptr)
        fAbort = true;
    fTask->SetMessageQueueEvent();
    fTask->Kill();
    // A task that kills itself must not wait here, as its death can only come after this call
    // returns.
    if (VTask::GetCurrent() != fTask.Get())
        (void)fTask->WaitForDeath(kKillDeadlineMs);
}

void ACompilerTask::SetPass(int32_t inPass, const VString& inName)
{
    fPass = inPass;
    fPathName = inName;
}

void ACompilerTask::SetCurrentObject(int32_t inCurrent, int32_t inTotal, int32_t inThird, int32_t inFourth,
                                     const VString& inName)
{
    fProgress = inCurrent;
    fProgressMax = inTotal;
    fThird = inThird;
    fFourth = inFourth;
    fObjectName = inName;
}

void ACompilerTask::ResetProgress()
{
    fProgress = 0;
    fProgressMax = 0;
    fThird = 0;
    fFourth = 0;
}
