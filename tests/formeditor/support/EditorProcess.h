// The form editors' language process for tests: the editors' windows are
// built-in dialogs, which open only inside a language process with a
// display presenter. While it lives, the helper is the current presenter
// (a DisplayPresenter), the application's window manager and the window
// server's event receiver when there were none, and it runs one process
// that serves its windows' events and runs the test's steps: Run hands a
// step (a lambda) to the process and turns the processes on the test's
// main task until the step ended. A step that runs a modal loop keeps
// running while the next ones run inside that loop's event turns (Start
// hands it over without waiting). Between steps the process waits at its
// gate, so the test's main task may read what the windows show; inside a
// step, ServeEvents serves what the process was posted so far.
// The test program registers interp_test::ProcessesEnvironment.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "forms/runtime/VDataEntry.h"
#include "forms/runtime/VFormContext_runtime.h"
#include "interpreter/processes/V8ZProcesses.h"
#include "interpreter/processes/V8ZTask.h"
#include "opening/events/V8ZApplicationEvents.h"
#include "opening/windows/V8ZWindowManager.h"
#include "platform/gui/VWindowServer.h"
#include "platform/ipc/VTask.h"
#include "tests/support/DisplayPresenter.h"

namespace formtest {

class EditorProcess {
public:
    using Step = std::function<void()>;
    // The answer of Start: whether the step ended.
    using Ticket = std::shared_ptr<const std::atomic<bool>>;

    // Starts the process (named inName) once the presenter, the window
    // manager and the event receiver are in place; inResources is the
    // folder of the application's resources.
    explicit EditorProcess(const char* inName = "Form editor",
                           const std::string& inResources = std::string(OVAK_SOURCE_DIR) + "/app_resources/")
        : fPresenter(inResources)
    {
        InstallFormRuntime();
        if (ovak::V8ZWindowManager::GetApplicationManager() == nullptr) {
            fManager = std::make_unique<ovak::V8ZWindowManager>();
            ovak::V8ZWindowManager::SetApplicationManager(fManager.get());
        }
        ovak::VWindowServer& server = ovak::VWindowServer::Get();
        if (server.GetEventDispatcher() == nullptr) {
            fDispatcher = std::make_unique<ovak::V8ZEventDispatcher>();
            server.SetEventDispatcher(fDispatcher.get());
        }
        fState = std::make_shared<State>();
        sState() = fState;
        std::weak_ptr<State> state = fState;
        fPresenter.fEachTurn = [state] {
            if (std::shared_ptr<State> s = state.lock(); s && s->OnProcess())
                s->ServeSteps();
        };
        int32_t number = 0;
        fStarted = ovak::New8ZTask(&Body, 0, ovak::VString(inName), 4, nullptr, nullptr, &number);
        EXPECT_TRUE(fStarted) << "the editor's process did not start";
        fState->fNumber = number;
        // The process runs once it served its first turn.
        fStarted = fStarted && RunUntil([this] { return fState->fRunning.load(); });
        EXPECT_TRUE(fStarted) << "the editor's process does not run";
    }
    ~EditorProcess()
    {
        (void)Stop();
        fPresenter.fEachTurn = nullptr;
        if (sState() == fState)
            sState().reset();
        ovak::VWindowServer& server = ovak::VWindowServer::Get();
        if (fDispatcher && server.GetEventDispatcher() == fDispatcher.get())
            server.SetEventDispatcher(nullptr);
        if (fManager && ovak::V8ZWindowManager::GetApplicationManager() == fManager.get())
            ovak::V8ZWindowManager::SetApplicationManager(nullptr);
    }
    EditorProcess(const EditorProcess&) = delete;
    EditorProcess& operator=(const EditorProcess&) = delete;

    bool IsStarted() const { return fStarted; }
    int32_t GetNumber() const { return fState->fNumber; }
    DisplayPresenter& GetPresenter() { return fPresenter; }
    // Served after each turn of the processes (a display's events and
    // drawing, for tests on a real display).
    void SetServe(std::function<void()> inServe) { fServe = std::move(inServe); }

    // Runs inStep on the process and waits for it; false when it did not
    // end within inMs (or the process is gone).
    bool Run(Step inStep, int inMs = kWaitMs) { return Wait(Start(std::move(inStep)), inMs); }
    // Hands inStep to the process without waiting for it.
    Ticket Start(Step inStep)
    {
        auto pending = std::make_shared<Pending>();
        pending->fStep = std::move(inStep);
        {
            std::lock_guard<std::mutex> lock(fState->fMutex);
            fState->fSteps.push_back(pending);
        }
        return Ticket(pending, &pending->fDone);
    }
    // Whether the step of inTicket ended within inMs.
    bool Wait(const Ticket& inTicket, int inMs = kWaitMs)
    {
        return fStarted && RunUntil([&] { return inTicket->load(); }, inMs);
    }

    // Turns the processes (and serves) until inCondition holds (read on
    // the test's main task); false after inMs.
    bool RunUntil(const std::function<bool()>& inCondition, int inMs = kWaitMs)
    {
        const int64_t deadline = ovak::VTaskMgr::GetMilliseconds() + inMs;
        while (!inCondition()) {
            if (ovak::VTaskMgr::GetMilliseconds() > deadline)
                return false;
            Turn();
        }
        return true;
    }
    // One turn of the processes, then of the display when served.
    void Turn()
    {
        ovak::scanprocess(true, true);
        if (fServe)
            fServe();
    }
    // Gives the process inTurns turns (events it was posted are served).
    void Settle(int inTurns = 10)
    {
        for (int i = 0; i < inTurns; ++i)
            Turn();
    }

    // Inside a step: serves the events the process was posted so far (a
    // driver's clicks and keys, the windows' own), then gives the
    // process's dialogs their idle time.
    static void ServeEvents(int inMaxEvents = 200)
    {
        for (int i = 0; i < inMaxEvents; ++i) {
            ovak::V8ZEventScope scope;
            ovak::V8ZEvent* event = scope.WaitNext8ZEvent(0);
            if (event == nullptr)
                break;
            (void)drivesaisie(nullptr, event);
        }
        IdleModelessDialogs();
    }

    // Ends the process: its last steps run, its modeless windows close,
    // and it ends; true when it ended within inMs.
    bool Stop(int inMs = kWaitMs)
    {
        if (!fStarted)
            return true;
        fState->fStop = true;
        const bool ended = RunUntil([this] { return !fState->fAlive.load(); }, inMs);
        EXPECT_TRUE(ended) << "the editor's process did not end";
        fStarted = false;
        return ended;
    }

private:
    static constexpr int kWaitMs = 20000;
    struct Pending {
        Step fStep;
        std::atomic<bool> fDone{false};
    };
    struct State {
        std::mutex fMutex;
        std::deque<std::shared_ptr<Pending>> fSteps;
        std::atomic<bool> fStop{false}, fRunning{false}, fAlive{true};
        int32_t fNumber = 0;
        bool OnProcess() const
        {
            const ovak::V8ZTaskConcrete* process = ovak::GetCurrent8ZTask();
            return process != nullptr && process->GetNumber() == fNumber;
        }
        // Runs the steps handed over, in order (a step's modal loop runs
        // the next ones from inside).
        void ServeSteps()
        {
            for (;;) {
                std::shared_ptr<Pending> next;
                {
                    std::lock_guard<std::mutex> lock(fMutex);
                    if (fSteps.empty())
                        return;
                    next = fSteps.front();
                    fSteps.pop_front();
                }
                if (next->fStep)
                    next->fStep();
                next->fStep = nullptr;
                next->fDone = true;
            }
        }
    };
    // The state the process body reads (one helper at a time).
    static std::shared_ptr<State>& sState()
    {
        static std::shared_ptr<State> state;
        return state;
    }
    static void Body(ovak::V8ZTaskConcrete* inProcess, ovak::IRefCountable*)
    {
        std::shared_ptr<State> state = sState();
        if (!state)
            return;
        state->fRunning = true;
        auto dying = [inProcess] { return inProcess->GetTask() != nullptr && inProcess->GetTask()->IsDying(); };
        while (!state->fStop && !dying()) {
            state->ServeSteps();
            {
                ovak::V8ZEventScope scope;
                if (ovak::V8ZEvent* event = scope.WaitNext8ZEvent(1))
                    (void)drivesaisie(nullptr, event);
            }
            IdleModelessDialogs();
        }
        state->ServeSteps();
        (void)CloseAutoCloseModelessDialogs(true);
        IdleModelessDialogs();
        state->fAlive = false;
    }

    DisplayPresenter fPresenter;
    std::unique_ptr<ovak::V8ZWindowManager> fManager;
    std::unique_ptr<ovak::V8ZEventDispatcher> fDispatcher;
    std::shared_ptr<State> fState;
    std::function<void()> fServe;
    bool fStarted = false;
};

}   // namespace formtest
