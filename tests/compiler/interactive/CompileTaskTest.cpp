// The interactive path's compile task, with the scripted library yielding
// in a long loop: the compile runs on its task while another cooperative
// task advances, a pause holds the compiler, an abort ends it (at once
// while paused), the result waits for the window, and killing the task
// leaves a compiler that compiles nothing.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>

#include "InterpreterHarness.h"
#include "compiler/ACompiler.h"
#include "compiler/detail/ACompilerTask.h"
#include "opening/library/V8ZDatabase_Library.h"
#include "platform/core/VFile.h"
#include "platform/ipc/VTask.h"
#include "tests/compiler/support/CompilerBundle.h"
#include "tests/toolbox/ipc/IPCTestSupport.h"

namespace {

using ovak::VTask;
using ovak::VTaskMgr;

// Lets the other cooperative tasks run until the condition holds.
bool ctt_Until(const std::function<bool()>& inDone, int32_t inLimitMs = 10000)
{
    const int64_t deadline = VTaskMgr::GetMilliseconds() + inLimitMs;
    while (!inDone()) {
        if (VTaskMgr::GetMilliseconds() > deadline)
            return false;
        VTask::Sleep(5);
    }
    return true;
}

class CompileTask : public ::testing::Test {
public:
    void SetUp() override
    {
        ASSERT_TRUE(VTaskMgr::Init());
        fBundle = std::make_unique<compiler_test::CompilerBundle>("compiler_task");
        compiler_test::WriteText(fBundle->MethodFile("Compiler_Variables"),
                                 "Declare longint variable(vCount)  // how many\n");
        ovak::VFile file{ovak::VFilePath(ovak::VString(fBundle->ProjectFile().string()))};
        fLibrary = ovak::AdoptRef(ovak::V8ZDatabase_Library::Open(file, false));
        ASSERT_NE(fLibrary, nullptr);
    }
    void TearDown() override
    {
        fCompiler = nullptr;
        fLibrary = nullptr;
        fBundle.reset();
        EXPECT_TRUE(VTaskMgr::DeInit(5000));
    }
    // The compiler with its task, the library set to yield inCount times.
    void MakeCompiler(int32_t inCount)
    {
        fBundle->Script({{"yieldLoop", inCount}});
        fCompiler = ovak::AdoptRef(ACompiler::Create(fLibrary.Get()));
        ASSERT_NE(fCompiler, nullptr);
        ASSERT_TRUE(fCompiler->AttachTask());
    }

    interp_test::Harness fHarness;
    std::unique_ptr<compiler_test::CompilerBundle> fBundle;
    ovak::VRefPtr<ovak::V8ZDatabase_Library> fLibrary;
    ovak::VRefPtr<ACompiler> fCompiler;
};

// Without a task nothing of the interactive path runs.
TEST_F(CompileTask, WithoutTaskNothingRuns)
{
    fBundle->Script({{"yieldLoop", 3}});
    ovak::VRefPtr<ACompiler> compiler = ovak::AdoptRef(ACompiler::Create(fLibrary.Get()));
    ASSERT_NE(compiler, nullptr);
    EXPECT_FALSE(compiler->CanCompile());
    compiler->CheckSyntax();
    compiler->CreateTypingMethods(false);
    compiler->Compile(true, ACompiler::eArch_Default);
    compiler->KillTask();
    EXPECT_FALSE(compiler->IsResultPending());
    EXPECT_FALSE(std::filesystem::exists(fBundle->fBundle / "calls.json"));
}

// The compile goes on its own task while another one advances; its end is
// a result for the window.
TEST_F(CompileTask, CompilesOnItsTaskWhileOthersRun)
{
    MakeCompiler(200);
    std::atomic<int> turns{0};
    std::atomic<bool> stop{false};
    ovak::VRefPtr<VTask> other = ovak::testing_ipc::StartTask(ovak::eTaskStyleCooperative, [&](VTask*) {
        while (!stop.load()) {
            ++turns;
            VTaskMgr::Yield();
        }
        return 0;
    });
    // The other task runs before the compile starts, so that its turns
    // during the compile are counted from a task already going.
    ASSERT_TRUE(ctt_Until([&] { return turns.load() > 0; }));
    const int before = turns.load();
    ASSERT_TRUE(fCompiler->CanCompile());
    fCompiler->CheckSyntax();
    EXPECT_FALSE(fCompiler->CanCompile());   // one compile at a time
    ACompilerTask* task = fCompiler->GetTask();
    ASSERT_TRUE(ctt_Until([&] { return task->GetProgress() >= 100; }));
    EXPECT_EQ(task->GetProgressMax(), 200);
    EXPECT_EQ(task->GetPathName().ToStdString(), "Pass one");
    EXPECT_GT(turns.load(), before + 10);   // the other task ran meanwhile
    ASSERT_TRUE(ctt_Until([&] { return fCompiler->CanCompile(); }));
    EXPECT_TRUE(fCompiler->IsResultPending());
    EXPECT_TRUE(fCompiler->GetTaskSucceeded());
    EXPECT_EQ(fCompiler->GetLastProjectType(), ACompiler::eProject_CheckSyntax);
    const std::vector<compiler_test::json> loops = fBundle->CallsNamed("yieldLoop");
    ASSERT_EQ(loops.size(), 1u);
    EXPECT_EQ(loops[0][0], 200);
    stop = true;
    ASSERT_TRUE(other->WaitForDeath(5000));
}

// A pause holds the compiler where it is; an abort while paused answers it
// false at once, and the compile ends as failed.
TEST_F(CompileTask, PauseHoldsAndAbortEnds)
{
    MakeCompiler(1000000);
    fCompiler->CheckSyntax();
    ACompilerTask* task = fCompiler->GetTask();
    ASSERT_TRUE(ctt_Until([&] { return task->GetProgress() >= 5; }));
    task->SetPaused(true);
    VTask::Sleep(50);
    const int32_t held = task->GetProgress();
    VTask::Sleep(600);   // more than two pause steps
    EXPECT_LE(task->GetProgress(), held + 1);
    EXPECT_FALSE(fCompiler->CanCompile());
    task->RequestAbort();
    ASSERT_TRUE(ctt_Until([&] { return fCompiler->CanCompile(); }));
    EXPECT_TRUE(fCompiler->IsResultPending());
    EXPECT_FALSE(fCompiler->GetTaskSucceeded());
    const std::vector<compiler_test::json> loops = fBundle->CallsNamed("yieldLoop");
    ASSERT_EQ(loops.size(), 1u);
    EXPECT_LE(loops[0][0].get<int32_t>(), held + 1);
}

// Quitting kills the task in the middle of a compile: the compiler is
// answered false and the task is gone.
TEST_F(CompileTask, KillEndsACompileUnderWay)
{
    MakeCompiler(1000000);
    fCompiler->CheckSyntax();
    ACompilerTask* task = fCompiler->GetTask();
    ASSERT_TRUE(ctt_Until([&] { return task->GetProgress() >= 5; }));
    ovak::VRefPtr<VTask> toolboxTask(task->GetTask());
    fCompiler->KillTask();
    EXPECT_TRUE(toolboxTask->IsDead());
    EXPECT_EQ(fCompiler->GetTask(), nullptr);
    EXPECT_FALSE(fCompiler->CanCompile());
    const std::vector<compiler_test::json> loops = fBundle->CallsNamed("yieldLoop");
    ASSERT_EQ(loops.size(), 1u);
    EXPECT_LT(loops[0][0].get<int32_t>(), 1000000);
}

// Typing methods asked from the window go on the task; "all variables"
// (the Option key) is the replace mode of the task's project.
TEST_F(CompileTask, TypingMethodsOnTheTaskReplaceInPlace)
{
    fBundle->Script({{"typing",
                      {{{"kind", 0},
                        {"names", {"vCount", "vNew"}},
                        {"definitions", {{{"name", 0}, {"command", 284}}, {{"name", 1}, {"command", 285}}}}}}}});
    fCompiler = ovak::AdoptRef(ACompiler::Create(fLibrary.Get()));
    ASSERT_NE(fCompiler, nullptr);
    ASSERT_TRUE(fCompiler->AttachTask());
    fCompiler->CreateTypingMethods(true);
    ASSERT_TRUE(ctt_Until([&] { return fCompiler->CanCompile(); }));
    EXPECT_TRUE(fCompiler->GetTaskSucceeded());
    EXPECT_EQ(compiler_test::ReadText(fBundle->MethodFile("Compiler_Variables")),
              "//%attributes = {}\nDeclare text(vCount)  // how many\n\nDeclare real(vNew)");
}

}   // namespace
