// The compile task of the interactive path: a cooperative toolbox task,
// sharing the run token with the language processes, that waits on its
// queue for a project, compiles it with the compiler's CompileProject, and
// tells the compiler its result. While it compiles, the compiler's yields
// come here: a paused task holds the compiler in 250 ms steps, an abort
// answers the compiler false. The compiler window reads the progress
// fields it keeps (written by the callbacks during the compile).
// Thread rule: the fields are read and written by cooperative tasks only,
// which run one at a time (the run token), so they need no lock; Kill may
// come from any task.
#pragma once

#include <cstdint>

#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "platform/core/VRefPtr.h"

class ACompiler;
class IZ8CProject;

namespace ovak {
class V8ZUserLock;
class VSyncEvent;
class VTask;
}   // namespace ovak

class ACompilerTask : public ovak::VObject, public ovak::IRefCountable {
public:
    // A task serving the compiler (not retained by it; the compiler keeps
    // the task), its toolbox task running; null when it cannot start.
    static ACompilerTask* Create(ACompiler* inCompiler);

    // Hands a project to the task (retained until compiled) with its type,
    // the compiler lock and the event to signal when done (both retained);
    // false for no project or while one is compiling.
    [[nodiscard]] bool Start(IZ8CProject* inProject, int32_t inType, bool inInteractive, ovak::V8ZUserLock* inLock,
                             ovak::VSyncEvent* inEvent);
    // The compiler's yield: true to go on.
    bool YieldFromCompiler();
    // Ends the toolbox task (a compile under way is asked to stop first)
    // and waits for it to be gone, so that it no longer uses the compiler.
    void KillTask();

    void SetPaused(bool inPaused) { fPaused = inPaused; }
    // A compile under way stops at its next yield; a paused one at once.
    void RequestAbort();

    ovak::VTask* GetTask() const { return fTask.Get(); }
    // The toolbox task is alive (created, starting or running).
    bool IsTaskRunning() const;
    IZ8CProject* GetCurrentProject() const { return fProject; }
    int32_t GetProjectType() const { return fType; }
    int32_t GetPassNumber() const { return fPass; }
    const ovak::VString& GetPathName() const { return fPathName; }
    int32_t GetProgress() const { return fProgress; }
    int32_t GetProgressMax() const { return fProgressMax; }
    const ovak::VString& GetObjectName() const { return fObjectName; }
    bool IsPaused() const { return fPaused; }
    bool IsAbortRequested() const { return fAbort; }
    bool IsInteractive() const { return fInteractive; }

    // Written by the callbacks while a compile runs.
    void SetPass(int32_t inPass, const ovak::VString& inName);
    void SetCurrentObject(int32_t inCurrent, int32_t inTotal, int32_t inThird, int32_t inFourth,
                          const ovak::VString& inName);
    void ResetProgress();

private:
    explicit ACompilerTask(ACompiler* inCompiler);
    ~ACompilerTask() override;
    int32_t _Run();
    void _Finish(bool inSucceeded);

    ACompiler* fCompiler;   // the owner
    ovak::VRefPtr<ovak::VTask> fTask;
    IZ8CProject* fProject = nullptr;   // retained while set
    int32_t fType = 0;
    ovak::VRefPtr<ovak::V8ZUserLock> fLock;
    ovak::VRefPtr<ovak::VSyncEvent> fEvent;
    int32_t fPass = 0;
    ovak::VString fPathName;
    int32_t fProgress = 0;
    int32_t fProgressMax = 0;
    int32_t fThird = 0;
    int32_t fFourth = 0;
    ovak::VString fObjectName;
    bool fPaused = false;
    bool fAbort = false;
    bool fInteractive = false;
};
