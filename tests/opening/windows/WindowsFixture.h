// Shared set-up of the window tests: the task manager and the scheduler
// for the whole executable, a fresh window server and an installed window
// manager per test, and helpers that open registered windows.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

#include "interpreter/processes/V8ZProcesses.h"
#include "interpreter/processes/V8ZWorker.h"

#include "interpreter/processes/V8ZScheduler.h"
#include "interpreter/processes/V8ZTaskManager.h"
#include "opening/windows/V8ZWindowManager.h"
#include "opening/windows/V8ZWindows.h"
#include "opening/windows/VWindowStack.h"
#include "Sources/CoreRuntime/VProcessWindowStacks.h"
#include "platform/gui/VWindowServer.h"
#include "platform/ipc/VTask.h"

namespace ovak_test {

using namespace ovak;

class ProcessEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        // Another environment of the same executable may have set the
        // processes up already.
        if (V8ZTaskManager::Get() != nullptr)
            return;
        ASSERT_TRUE(VTaskMgr::Init());
        new V8ZTaskManager;
        initprocesses();
    }
};

// One environment for the executable, whatever the number of test files.
inline const auto* const sProcessEnvironment = ::testing::AddGlobalTestEnvironment(new ProcessEnvironment);

class WindowsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        server.Reset();
        manager = std::make_unique<V8ZWindowManager>();
        V8ZWindowManager::SetApplicationManager(manager.get());
    }
    void TearDown() override
    {
        V8ZWindowManager::SetApplicationManager(nullptr);
        manager.reset();
        server.Reset();
    }
    // A registered window of process 0 (the main task, always live) shown
    // when asked; it comes in front of the others.
    VWindow Open(WindowLevel inLevel, bool inShow = true, int32_t inProcess = 0, const VRect& inContent = {100, 100, 300, 200})
    {
        uint32_t options = (inLevel == kWindowLevel_Document || inLevel == kWindowLevel_Modal) ? uint32_t(kWindowOpt_CanBecomeMain) : 0u;
        VWindow w = server.CreateWindow(inContent, VString("w"), 8, options);
        VError error = VE_OK;
        EXPECT_NE(manager->AddState(error, w, inProcess, inLevel, VWindow()), nullptr);
        if (inShow)
            server.Show(w);
        return w;
    }

    VWindowServer& server = VWindowServer::Get();
    std::unique_ptr<V8ZWindowManager> manager;
};

// A window pushed on the window stack of its process, as the language opens
// its windows (a data entry takes input only from a window of that stack);
// it leaves the stack with the guard.
class StackedWindow {
public:
    StackedWindow() = default;
    StackedWindow(const StackedWindow&) = delete;
    StackedWindow& operator=(const StackedWindow&) = delete;
    ~StackedWindow() { Pop(); }
    void Push(const VWindow& inWindow)
    {
        Pop();
        fStack = AdoptRef(RetainProcessWindowStack(getprocessid(inWindow)));
        ASSERT_TRUE(fStack);
        fStack->PushWindow(inWindow, VString(), false, nullptr);
        fWindow = inWindow;
    }
    void Pop()
    {
        if (fStack && fStack->GetTopWindow() == fWindow)
            (void)fStack->PopTopFreeWindow();
        fStack = nullptr;
        fWindow = VWindow();
    }

private:
    VRefPtr<VWindowStack> fStack;
    VWindow fWindow;
};

// Language processes that record the application commands they receive
// until they get 'STOP'.
inline std::map<int32_t, std::vector<V8ZCommand>>& ReceivedCommands()
{
    static std::map<int32_t, std::vector<V8ZCommand>> sReceived;   // cooperative processes and the main task
    return sReceived;
}

inline void CommandListenerBody(V8ZTaskConcrete* inTask, IRefCountable*)
{
    V8ZCommand command;
    while (!inTask->GetTask()->IsDying()) {
        if (!RetainNext8ZEvent(20, command))
            continue;
        if (command.fCode == FourCC("STOP"))
            return;
        ReceivedCommands()[inTask->GetNumber()].push_back(command);
    }
}

// Scheduler passes on the main task for about inMs.
inline void RunPasses(int inMs)
{
    int64_t deadline = VTaskMgr::GetMilliseconds() + inMs;
    do
        scanprocess(true, true);
    while (VTaskMgr::GetMilliseconds() < deadline);
}

inline int32_t StartCommandListener(const char* inName)
{
    int32_t n = New8ZTask(&CommandListenerBody, 0, VString(inName), 4, uint32_t(0), nullptr, nullptr);
    EXPECT_GT(n, 0);
    for (int i = 0; i < 100 && V8ZScheduler::Get()->GetRecord(n) == nullptr; ++i)
        scanprocess(false, true);
    EXPECT_NE(V8ZScheduler::Get()->GetRecord(n), nullptr);
    return n;
}

inline void StopCommandListeners()
{
    for (int32_t n = 1; n <= GetGreatest8ZTaskID(); ++n)
        if (VRefPtr<V8ZTaskConcrete> p = AdoptRef(Get8ZTask(n)); p && p->IsAlive())
            (void)Post8ZCommand(n, FourCC("STOP"), int16_t(0), int32_t(0));
    int64_t deadline = VTaskMgr::GetMilliseconds() + 10000;
    while (HasActive8ZTasks() && VTaskMgr::GetMilliseconds() < deadline)
        scanprocess(true, true);
    scanprocess(false, true);
    ReceivedCommands().clear();
}

// Any distinct non-null value stands for a form shown in a window.
inline saisierec* FakeForm(int inIndex)
{
    static char sForms[8];
    return reinterpret_cast<saisierec*>(&sForms[inIndex]);
}

}  // namespace ovak_test
