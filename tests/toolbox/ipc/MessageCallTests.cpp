// Cross-task member-function calls: direct in the target's own task,
// posted and waited for otherwise, with the result converted.
#include <gtest/gtest.h>

#include <atomic>

#include "tests/toolbox/ipc/IPCTestSupport.h"
#include "toolbox/tasks/VMessageCall.h"

namespace ovak {
namespace {

using testing_ipc::StartTask;
using testing_ipc::TaskTest;

// Exercises member-function calls made through a functor that is bound to an object, a member
// pointer and a task. If that task is the caller's own, the method runs directly; otherwise the
// call is posted and the caller waits until the result is back. Add records the task it ran in, so
// a test can check where the work was done as well as what it returned.
class Target {
public:
    int Add(int inA, const VString& inB)
    {
        fTask.store(VTask::GetCurrentID());
        return inA + inB.GetLength();
    }
    VError Fail(VError inCode) { return inCode; }
    void Fill(int* outValue) { *outValue = 99; }
    // Calls back into the caller's task while the caller waits.
    int CallBack(IMessageable* inCaller)
    {
        // This runs in the worker and is bound to the task that waits for the worker, so the call
        // is posted back. The waiting task has to serve messages during its wait, or each would
        // wait for the other. Add gives 1 + 2 = 3, and the caller receives 30.
        VMessageCallFunctor<int, Target, int (Target::*)(int, const VString&)> back(this, &Target::Add, inCaller);
        EXPECT_TRUE(back.IsPosted());
        return back(1, VString("ab")) * 10;
    }
    std::atomic<VTaskID> fTask{0};
};

class MessageCallTest : public TaskTest {};

TEST_F(MessageCallTest, FunctorInTheTargetTaskCallsDirectly)
{
    Target t;
    VMessageCallFunctor<int, Target, int (Target::*)(int, const VString&)> call(&t, &Target::Add,
                                                                                 VTask::GetCurrent());
    EXPECT_FALSE(call.IsPosted());
    EXPECT_EQ(call(2, VString("abc")), 5);
    EXPECT_EQ(t.fTask.load(), VTask::GetCurrentID());
}

TEST_F(MessageCallTest, PostedCallReturnsTheResultComputedInTheTargetTask)
{
    VRefPtr<VTask> worker = StartTask(eTaskStyleCooperative);
    Target t;
    VMessageCallFunctor<int, Target, int (Target::*)(int, const VString&)> call(&t, &Target::Add, worker.Get());
    EXPECT_TRUE(call.IsPosted());
    VString text("abcd");
    EXPECT_EQ(call(10, text), 14);
    EXPECT_EQ(t.fTask.load(), worker->GetID());

    int filled = 0;
    VMessageCallFunctor<void, Target, void (Target::*)(int*)> fill(&t, &Target::Fill, worker.Get());
    fill(&filled);   // an out-pointer is written in the target task, read after the wait
    EXPECT_EQ(filled, 99);
}

TEST_F(MessageCallTest, ErrorCodeResultConvertsToBool)
{
    VRefPtr<VTask> worker = StartTask(eTaskStylePreemptive);
    Target t;
    // The result is true for an error code and false for VE_OK, so true means failure here.
    VMessageCallFunctor<bool, Target, VError (Target::*)(VError)> call(&t, &Target::Fail, worker.Get());
    EXPECT_FALSE(call(VE_OK));
    EXPECT_TRUE(call(VE_INVALID_PARAMETER));
}

TEST_F(MessageCallTest, TargetCallingBackIntoTheWaitingTaskCompletes)
{
    VRefPtr<VTask> worker = StartTask(eTaskStylePreemptive);
    Target t;
    VMessageCallFunctor<int, Target, int (Target::*)(IMessageable*)> call(&t, &Target::CallBack, worker.Get());
    EXPECT_EQ(call(VTask::GetCurrent()), 30);
    EXPECT_EQ(t.fTask.load(), VTask::GetCurrentID());   // the nested call ran in the waiting task
}

TEST_F(MessageCallTest, CallToAnEndedTaskGivesAValueInitialisedResultAndAnError)
{
    VRefPtr<VTask> worker = StartTask(eTaskStylePreemptive);
    worker->Kill();
    // The task must have ended before the call is made; until then it could still serve the
    // message and return 2.
    ASSERT_TRUE(worker->WaitForDeath(5000));
    Target t;
    VMessageCallFunctor<int, Target, int (Target::*)(int, const VString&)> call(&t, &Target::Add, worker.Get());
    EXPECT_EQ(call(1, VString("x")), 0);
    EXPECT_EQ(VErrorContext::Current().GetLastErrorCode(), VE_MESSAGE_NO_TARGET);
    // The expected error is removed so that it does not linger in the context for later code to
    // find.
    VErrorContext::Current().Clear();
}

}  // namespace
}  // namespace ovak
