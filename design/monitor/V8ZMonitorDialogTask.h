// The process of the administration window: a language process of its
// own (type -30) that opens the window, runs its commands ("CLOS" and
// "ClMo" close the window and end the process, "OpMo" opens it) and the
// window's idle step between them, and ends together with the monitor.
// Thread rule: StartTaskAndShow, Stop, CloseIfUserIsNotAuthorized and
// KillTask may run on any task: they set the closing flag, call the
// monitor's singleton operations and kill or post to the process.
// Everything that touches the window runs on the process's task.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/core/VObject.h"
#include "platform/ipc/VMessage.h"

namespace ovak {

class V8ZTaskConcrete;
class VTask;
struct V8ZCommand;

class V8ZMonitorDialogTask : public VObject, public IRefCountable, public IMessageable {
public:
    static constexpr int32_t kProcessType = -30;

    // False without a host database or for a stand-alone one; else opens
    // (or brings forward) the window in its process, started when needed.
    static bool StartTaskAndShow();
    void OpenMonitor();
    static void KillTask();
    // Ends the window and the monitor; with inWait, from another task,
    // waits for the process (5000 ms at most, the run token given up).
    static void Stop(bool inWait);
    static void CloseIfUserIsNotAuthorized();

    static V8ZMonitorDialogTask* sInstance;

    bool _Process8ZCommand(const V8ZCommand& inCommand);
    int32_t GetProcessNumber() const { return fProcessNumber.load(); }
    bool IsClosing() const { return fClosing.load(); }

private:
    V8ZMonitorDialogTask() = default;
    ~V8ZMonitorDialogTask() override;

    static void _RunProc(V8ZTaskConcrete* inProcess, IRefCountable* inParameter);
    void _Run(V8ZTaskConcrete* inProcess);
    void _RequestClosing();
    void _MonitorWillDeInit_Message_CloseIt();
    void _MonitorDidInit_Message_OpenIt();

    std::atomic<bool> fClosing{false};
    std::atomic<int32_t> fProcessNumber{0};
    std::atomic<VTask*> fTask{nullptr};   // retained
};

}   // namespace ovak
