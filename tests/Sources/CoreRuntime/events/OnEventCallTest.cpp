// The event-catching method, installed by method code: its process gets the
// key and click events of the headless driver first, fills the event
// variables, runs the method and passes the event on to the window's
// process unless the method discarded it. A failing method ends the
// process after its first error; an unknown one is refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "InterpreterHarness.h"
#include "Sources/CoreRuntime/detail/VOnEventCallBackController.h"
#include "interpreter/processes/V8ZScheduler.h"
#include "opening/events/V8ZApplicationEvents.h"
#include "tests/opening/windows/WindowsFixture.h"

using namespace ovak;
using namespace ovak_test;

namespace {

V8ZEventQueue& QueueOf(int32_t inProcess) { return V8ZScheduler::Get()->GetRecord(inProcess)->fEventQueue; }

std::vector<Event8ZRecord> Drain(int32_t inProcess)
{
    std::vector<Event8ZRecord> records;
    while (V8ZEvent* e = QueueOf(inProcess).Get(true, nullptr)) {
        records.push_back(GetEventRecord(e));
        e->Release();
    }
    return records;
}

// Scheduler passes until the condition holds (ten seconds at most).
template <class F>
bool RunUntil(F inCondition)
{
    const int64_t deadline = VTaskMgr::GetMilliseconds() + 10000;
    while (!inCondition() && VTaskMgr::GetMilliseconds() < deadline)
        scanprocess(true, true);
    return inCondition();
}

// Appends the event variables to <>vLog, and discards the key "x".
const char* kCatcher =
    "<>vLog:=<>vLog+Value to text(KeyCode)+\",\"+Value to text(MouseDown)+\",\"+Value to text(MouseX)+\",\""
    "+Value to text(MouseY)+\",\"+Value to text(Modifiers)+\",\"+Value to text(MouseProc)+\";\"\n"
    "If (KeyCode=120)\nDiscard event\nEnd if";

class OnEventCallTest : public WindowsTest {
protected:
    void SetUp() override
    {
        WindowsTest::SetUp();
        server.SetEventDispatcher(&fDispatcher);
        (void)Drain(0);
    }
    void TearDown() override
    {
        VOnEventCallBackController* controller = GetOnEventCallBackController();
        controller->KillTask();
        EXPECT_TRUE(RunUntil([&] { return controller->GetProcessNumber() == 0; }));
        StopCommandListeners();
        (void)Drain(0);
        setpriorityevent(-1);
        server.SetEventDispatcher(nullptr);
        WindowsTest::TearDown();
    }
    bool WaitForCatcher()
    {
        VOnEventCallBackController* controller = GetOnEventCallBackController();
        return RunUntil([&] {
            return controller->IsActive() && controller->GetProcessNumber() != 0 &&
                   getpriorityevent() == controller->GetProcessNumber();
        });
    }
    V8ZEventDispatcher fDispatcher;
};

}   // namespace

TEST_F(OnEventCallTest, TheMethodSeesKeysAndClicksFirstAndMayDiscardThem)
{
    interp_test::Harness h;
    h.AddMethod("catcher", kCatcher);
    ASSERT_EQ(h.Run("<>vLog:=\"\"\nOn event call(\"catcher\";\"$catcher\")"), 0);
    ASSERT_TRUE(WaitForCatcher());
    EXPECT_EQ(h.Run("vName:=Get on event call"), 0);
    EXPECT_EQ(h.Text("vName"), "catcher");

    VWindow w = Open(kWindowLevel_Document, true, 0, {100, 100, 300, 200});
    RunPasses(50);
    (void)Drain(0);   // the activation news of the showing
    EXPECT_TRUE(server.PostKey(kEventSub_KeyDown, VString("a"), 0, 0, w));
    EXPECT_TRUE(server.PostKey(kEventSub_KeyUp, VString("a"), 0, 0, w));   // dropped
    EXPECT_TRUE(server.PostMouse(kEventSub_MouseDown, {150.7, 130.2}, kModifier_Control));
    EXPECT_TRUE(server.PostMouse(kEventSub_MouseUp, {150, 130}));            // goes on, no call
    EXPECT_TRUE(server.PostKey(kEventSub_KeyDown, VString("x"), 0, 0, w));   // discarded
    EXPECT_TRUE(server.PostKey(kEventSub_KeyDown, VString(), 112, 0, w));    // F1
    ASSERT_TRUE(RunUntil([&] {
        std::string log = h.Text("<>vLog");
        return std::count(log.begin(), log.end(), ';') >= 4;
    })) << h.Text("<>vLog");
    RunPasses(50);
    // Key code, button, x, y, modifiers, process: the click is local to the
    // window, a secondary click carries 0x1000, a function key is negative.
    EXPECT_EQ(h.Text("<>vLog"), "97,0,0,0,0,0;0,1,50,30,4096,0;120,0,0,0,0,0;-122,0,0,0,0,0;");

    std::vector<Event8ZRecord> passed = Drain(0);
    ASSERT_EQ(passed.size(), 4u);   // a, the click, its release and F1; not "x" nor the key release
    EXPECT_EQ(passed[0].what, 3);
    EXPECT_EQ(passed[0].message & 0xFF, uint64_t('a'));
    EXPECT_EQ(passed[1].what, 1);
    EXPECT_EQ(passed[2].what, 2);
    EXPECT_EQ(passed[3].what, 3);
    EXPECT_EQ(passed[3].message & 0xFFFF, 0x7A10u);

    // Removing the method ends the process and gives the priority back.
    ASSERT_EQ(h.Run("On event call(\"\")"), 0);
    VOnEventCallBackController* controller = GetOnEventCallBackController();
    EXPECT_TRUE(RunUntil([&] { return controller->GetProcessNumber() == 0; }));
    EXPECT_EQ(getpriorityevent(), -1);
    EXPECT_EQ(h.Run("vName:=Get on event call"), 0);
    EXPECT_EQ(h.Text("vName"), "");
    EXPECT_TRUE(server.PostKey(kEventSub_KeyDown, VString("b"), 0, 0, w));
    EXPECT_EQ(Drain(0).size(), 1u);   // straight to the window's process
}

TEST_F(OnEventCallTest, AFailingMethodGivesItsErrorOnceAndAnUnknownOneIsRefused)
{
    interp_test::Harness h;
    h.AddMethod("failer", "<>vCalls:=<>vCalls+1\nvT:=\"\"\nFor each (vT;vC)\nEnd for each");
    ASSERT_EQ(h.Run("<>vCalls:=0\nOn event call(\"failer\")"), 0);
    ASSERT_TRUE(WaitForCatcher());
    VOnEventCallBackController* controller = GetOnEventCallBackController();
    VWindow w = Open(kWindowLevel_Document, true, 0, {100, 100, 300, 200});
    EXPECT_TRUE(server.PostKey(kEventSub_KeyDown, VString("a"), 0, 0, w));
    ASSERT_TRUE(RunUntil([&] { return controller->GetProcessNumber() == 0; }));
    EXPECT_EQ(getpriorityevent(), -1);
    EXPECT_TRUE(server.PostKey(kEventSub_KeyDown, VString("b"), 0, 0, w));
    RunPasses(50);
    EXPECT_EQ(h.Real("<>vCalls"), 1);

    // An unknown name: error 21 in the caller, no process.
    EXPECT_EQ(h.Run("On event call(\"nosuch\")"), 21);
    RunPasses(20);
    EXPECT_EQ(controller->GetProcessNumber(), 0);
    EXPECT_FALSE(controller->IsActive());
}

TEST(OnEventCallOptions, ALocalProcessNameClearsTheServerConnectionBit)
{
    struct Case {
        const char* fName;
        uint32_t fOptions;
    };
    for (const Case& c : {Case{"$catcher", 0x4E}, Case{"catcher", 0x4F}, Case{"", 0x4F}, Case{"a$", 0x4F}})
        EXPECT_EQ(VOnEventCallBackController::StartOptionsFor(VString(c.fName)), c.fOptions) << c.fName;
}
