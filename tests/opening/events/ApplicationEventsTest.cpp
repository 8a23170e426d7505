// Application events: the legacy record, the queue policy applied to the
// processes' queues, the current event of a process, nested waits, and
// events and commands routed to the process that owns their window.
#include <cstddef>
#include <cstring>
#include <vector>

#include "opening/events/V8ZApplicationEvents.h"
#include "platform/gui/VTickClock.h"
#include "tests/opening/windows/WindowsFixture.h"

using namespace ovak;
using namespace ovak_test;

namespace {

// Drives the event queues from several sides: direct posts, the mouse, wheel and key input of a
// test server, and the command functions. What arrived is then checked either by draining a
// process's queue into plain records or by running scheduler passes so that listener processes
// collect their commands. Process 0's queue, the priority process and the shortcut handler are
// shared state that outlives a test, so the fixture resets them. Tests that count events drain the
// queues after showing a window, because the showing itself posts activation events.
V8ZEventQueue& QueueOf(int32_t inProcess) { return V8ZScheduler::Get()->GetRecord(inProcess)->fEventQueue; }

// Empties the queue and keeps only the records, in the order the queue hands them out. Get passes
// a reference to the caller and returns null once nothing is left, which ends the loop.
std::vector<Event8ZRecord> Drain(int32_t inProcess)
{
    std::vector<Event8ZRecord> records;
    while (V8ZEvent* e = QueueOf(inProcess).Get(true, nullptr)) {
        // The record is copied before Release, which may destroy the event.
        records.push_back(GetEventRecord(e));
        e->Release();
    }
    return records;
}

class EventsTest : public WindowsTest {
protected:
    void SetUp() override
    {
        WindowsTest::SetUp();
        server.SetEventDispatcher(&dispatcher);
        (void)Drain(0);
    }
    void TearDown() override
    {
        (void)Drain(0);
        // A priority process left behind would draw the clicks of later tests away from the owner
        // of their window. The value -1 means none.
        setpriorityevent(-1);
        // The handler is set on the class, not on this dispatcher, so it would go on swallowing
        // keys in later tests.
        V8ZEventDispatcher::SetShortcutHandler(nullptr);
        StopCommandListeners();
        WindowsTest::TearDown();
    }
    V8ZEventDispatcher dispatcher;
};

// ---------------------------------------------------------------------------
// Records

TEST(EventRecord, LayoutIsTwentyPackedBytes)
{
    // The sizes add up as 2 + 8 + 4 + 2 + 2 + 2 = 20. With ordinary alignment the 8-byte message
    // would start at offset 8 instead of 2, and readers that use fixed offsets would break.
    EXPECT_EQ(sizeof(Event8ZRecord), 20u);
    EXPECT_EQ(offsetof(Event8ZRecord, what), 0u);
    EXPECT_EQ(offsetof(Event8ZRecord, message), 2u);
    EXPECT_EQ(offsetof(Event8ZRecord, when), 10u);
    // The vertical coordinate comes first, the reverse of the x, y order in which the toolbox
    // events take their point.
    EXPECT_EQ(offsetof(Event8ZRecord, wherev), 14u);
    EXPECT_EQ(offsetof(Event8ZRecord, whereh), 16u);
    EXPECT_EQ(offsetof(Event8ZRecord, modifiers), 18u);
}

TEST(EventRecord, BuiltFromToolboxEvents)
{
    // Holds the tick count at 4242, so the time in a record can be compared exactly.
    VManualTickClock clock(4242);
    struct Case {
        const char* fWhat;
        VRefPtr<VEvent> fEvent;
        uint16_t fCode;
        // Compared as unsigned 64 bits, so a negative wheel distance must be sign-extended: -3 is
        // expected as 0xFFFFFFFFFFFFFFFD.
        uint64_t fMessage;
        int16_t fV, fH;
        uint16_t fModifiers;
    };
    // The fixed point {12.9, -3.5} shows that coordinates are cut towards zero: 12 and -3, where
    // rounding down would give -4.
    auto wheel = [](double dx, double dy) {
        return VRefPtr<VEvent>(AdoptRef<VEvent>(new VWheelEvent(VWindow(), 0, {12.9, -3.5}, dx, dy)));
    };
    // A key message holds the character in its low byte and the key code in the next one: for "b",
    // 0x62 | 0x0B00 = 0x0B62. A wheel record has one distance only. With (5, 2.7) the vertical one
    // wins, gives 2 and sets 0x200 in the modifiers although no key is held; with (-3.9, 0) the
    // horizontal one gives -3 and leaves the bit clear.
    const Case cases[] = {
        {"key down", AdoptRef<VEvent>(new VKeyEvent(kEventSub_KeyDown, VWindow(), 0, VString("b"), 0, kModifier_Shift)),
         3, 'b' | (0x0B << 8), 0, 0, 0x200},   // the US key code of "b"
        {"key up", AdoptRef<VEvent>(new VKeyEvent(kEventSub_KeyUp, VWindow(), 0, VString("a"), 0, 0)), 4, 'a', 0, 0, 0},
        {"mouse down", AdoptRef<VEvent>(new VMouseEvent(kEventSub_MouseDown, VWindow(), 0, {10.7, 20.2}, kModifier_Command)),
         1, 0, 20, 10, 0x100},
        {"mouse up", AdoptRef<VEvent>(new VMouseEvent(kEventSub_MouseUp, VWindow(), 0, {-1.5, 3}, 0)), 2, 0, 3, -1, 0},
        {"vertical wheel", wheel(5, 2.7), 39, 2, -3, 12, 0x200},
        {"horizontal wheel", wheel(-3.9, 0), 39, uint64_t(int64_t(-3)), -3, 12, 0},
        {"other kind", AdoptRef(new VEvent(FourCC("zzzz"), 0, VWindow(), 0)), 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        auto event = AdoptRef(new V8ZApplicationEvent(c.fEvent.Get()));
        const Event8ZRecord& r = event->GetRecord();
        EXPECT_EQ(r.what, c.fCode) << c.fWhat;
        // The message lies at offset 2 and the time at offset 10, neither aligned for its size.
        // The casts hand the macro a copy instead of a reference to a misaligned field.
        EXPECT_EQ(uint64_t(r.message), c.fMessage) << c.fWhat;
        EXPECT_EQ(r.wherev, c.fV) << c.fWhat;
        EXPECT_EQ(r.whereh, c.fH) << c.fWhat;
        EXPECT_EQ(r.modifiers, c.fModifiers) << c.fWhat;
        // A kind without a record code leaves the whole record zero, the time included, even
        // though the clock stands at 4242.
        EXPECT_EQ(uint32_t(r.when), c.fCode != 0 ? 4242u : 0u) << c.fWhat;
        EXPECT_EQ(event->GetKind(), c.fEvent->GetKind()) << c.fWhat;
        EXPECT_EQ(event->GetWhat(), int16_t(c.fCode)) << c.fWhat;   // what the queue policy reads
        // The event keeps the very toolbox event it was built from, not a copy of it.
        EXPECT_EQ(event->GetToolboxEvent(), c.fEvent.Get());
    }
}

// A command has no position or modifier keys, so its record reuses those bytes: fParam2 fills the
// four bytes of wherev and whereh, and fParam1 goes into the two bytes of modifiers.
TEST(EventRecord, CommandRecordsCarryTheIntegerParameterAtOffset14)
{
    V8ZCommand command;
    command.fCode = FourCC("QUIT");
    command.fParam1 = -7;
    command.fParam2 = -2;
    auto event = AdoptRef(new V8ZApplicationEvent(command));
    Event8ZRecord r = event->GetRecord();
    EXPECT_EQ(event->GetKind(), FourCC("8zcm"));
    EXPECT_EQ(r.what, 40);
    EXPECT_EQ(uint64_t(r.message), uint64_t(FourCC("QUIT")));
    int32_t atOffset14 = 0;
    // The four bytes span two 16-bit fields, so they are copied out rather than read through a
    // cast pointer.
    std::memcpy(&atOffset14, reinterpret_cast<const char*>(&r) + 14, 4);
    EXPECT_EQ(atOffset14, -2);
    int16_t atOffset18 = 0;
    std::memcpy(&atOffset18, reinterpret_cast<const char*>(&r) + 18, 2);
    // Only two bytes remain between offset 18 and the end of the record, so fParam1 is held there
    // as 16 bits. The value -7 fits; one beyond that range would not come back whole.
    EXPECT_EQ(atOffset18, -7);
    ASSERT_NE(event->GetCommand(), nullptr);
    EXPECT_EQ(event->GetCommand()->fCode, FourCC("QUIT"));

    Event8ZRecord copy;
    copy.what = 45;
    copy.message = 77;
    auto fromRecord = AdoptRef(new V8ZApplicationEvent(copy));
    EXPECT_EQ(fromRecord->GetKind(), 0u);
    EXPECT_EQ(fromRecord->GetWhat(), 45);
    // The fields fill all 20 bytes without padding, so comparing the raw memory compares nothing
    // but field values.
    EXPECT_EQ(std::memcmp(&fromRecord->GetRecord(), &copy, sizeof copy), 0);
}

// An event whose DoExecute answers what the test asks for, true meaning that it acted by itself,
// and which counts how often it really ran.
struct CountingEvent : V8ZApplicationEvent {
    explicit CountingEvent(bool inActs) : V8ZApplicationEvent(FourCC("drop")), fActs(inActs) {}
    bool DoExecute() override
    {
        ++fRuns;
        return fActs;
    }
    bool fActs;
    int fRuns = 0;
};

TEST(EventRecord, ExecuteRunsOnceAndThenAnswersTrue)
{
    auto passive = AdoptRef(new CountingEvent(false));
    EXPECT_FALSE(passive->Execute());
    EXPECT_TRUE(passive->IsExecuted());
    // The second call answers true without running DoExecute again, although the first answered
    // false. A true from Execute therefore does not prove that the event acted.
    EXPECT_TRUE(passive->Execute());
    EXPECT_EQ(passive->fRuns, 1);
}

// ---------------------------------------------------------------------------
// Queue policy on a process's queue

TEST_F(EventsTest, FocusNotificationsNameTheirWindow)
{
    VWindow w = Open(kWindowLevel_Document);
    (void)Drain(0);   // the activation news of the showing
    auto focus = AdoptRef(V8ZApplicationEvent::CreateFocusEvent(w));
    const Event8ZRecord& r = focus->GetRecord();
    EXPECT_EQ(r.what, 38);
    EXPECT_EQ(uint64_t(r.message), uint64_t(Get8ZWindowID(w)));
    // Unlike a mouse or key record, a focus notification carries no time.
    EXPECT_EQ(uint32_t(r.when), 0u);
    EXPECT_EQ(r.modifiers, 1);
    EXPECT_EQ(focus->GetKind(), 0u);
    // A notification whose window closed meanwhile is discarded when taken.
    ProcessPost8ZEvent(focus.Get(), 0);
    myDisposeWindow(w);
    V8ZEventScope scope;   // the main task is process 0
    // Closing the window leaves the notification in the queue; the check happens only when the
    // event is taken.
    EXPECT_EQ(QueueOf(0).GetCount(), 1u);
    // The predicate receives the window number and tells whether the window manager still has a
    // state for it. It answers false for the closed window, so Get drops the notification and,
    // with nothing else waiting, returns null.
    EXPECT_EQ(AdoptRef(QueueOf(0).Get(true, nullptr, [](int32_t n) {
                  return V8ZWindowManager::GetApplicationManager()->GetStateByID(n) != nullptr;
              })).Get(),
              nullptr);
}

TEST_F(EventsTest, WheelEventsCoalesceAndBlockingKeysStopTypeAhead)
{
    auto wheel = [] { return AdoptRef(new VWheelEvent(VWindow(), 0, {}, 0, 1)); };
    ProcessPostVEvent(wheel().Get(), 0);
    ProcessPostVEvent(wheel().Get(), 0);   // one is waiting: dropped
    EXPECT_EQ(QueueOf(0).GetCount(), 1u);
    (void)Drain(0);
    // The rule looks at what is waiting now, not at what was posted before: once the queue is
    // drained, a wheel event is accepted again.
    ProcessPostVEvent(wheel().Get(), 0);
    EXPECT_EQ(QueueOf(0).GetCount(), 1u);
    (void)Drain(0);

    auto key = [](bool inBlocking) {
        auto e = AdoptRef(new VKeyEvent(kEventSub_KeyDown, VWindow(), 0, VString("k"), 0, 0));
        e->SetBlocking(inBlocking);
        return e;
    };
    ProcessPostVEvent(key(false).Get(), 0);
    ProcessPostVEvent(key(false).Get(), 0);
    // Ordinary keys do not coalesce as wheel events do, so both stay.
    EXPECT_EQ(QueueOf(0).GetCount(), 2u);
    ProcessPostVEvent(key(true).Get(), 0);
    ProcessPostVEvent(key(false).Get(), 0);   // behind a blocking key: dropped
    EXPECT_EQ(QueueOf(0).GetCount(), 3u);
    // The blocking key holds back further keys, not everything: this record is no key and still
    // joins the queue, as the fourth event.
    auto drop = AdoptRef(new V8ZApplicationEvent(Event8ZRecord{45, 0, 0, 0, 0, 0}));
    ProcessPost8ZEvent(drop.Get(), 0);
    EXPECT_EQ(QueueOf(0).GetCount(), 4u);
}

TEST_F(EventsTest, TheQueueLimitDropsTheOldestUserEventButNoCommand)
{
    for (int i = 0; i < 200; ++i) {
        // The loop index is used as the x position, so a record's whereh tells which click it came
        // from.
        auto e = AdoptRef(new VMouseEvent(kEventSub_MouseDown, VWindow(), 0, {double(i), 0}, 0));
        ProcessPostVEvent(e.Get(), 0);
    }
    V8ZCommand command;
    command.fCode = FourCC("CLOS");
    ProcessPost8ZEvent(AdoptRef(new V8ZApplicationEvent(command)).Get(), 0);   // the 201st
    std::vector<Event8ZRecord> records = Drain(0);
    ASSERT_EQ(records.size(), 200u);
    // The queue holds 200 events. The command is one too many, so click 0 is dropped and click 1
    // becomes the front, while the command stays at the back.
    EXPECT_EQ(records.front().whereh, 1);   // the first mouse event went
    EXPECT_EQ(records.back().what, 40);

    for (int i = 0; i < 201; ++i) {
        command.fParam2 = i;
        ProcessPost8ZEvent(AdoptRef(new V8ZApplicationEvent(command)).Get(), 0);
    }
    // With commands alone there is nothing that may be dropped, so the limit gives way and all 201
    // remain.
    EXPECT_EQ(Drain(0).size(), 201u);
}

TEST_F(EventsTest, PostingToNoProcessDropsTheEventSilently)
{
    auto e = AdoptRef(new V8ZApplicationEvent(FourCC("test")));
    for (int32_t process : {-1, -5, 9999})
        ProcessPost8ZEvent(e.Get(), process);
    ProcessPost8ZEvent(nullptr, 0);
    ProcessPostVEvent(nullptr, 0);
    // Only the test's own reference is left, so none of the refused posts kept the event.
    EXPECT_EQ(e->GetRefCount(), 1);
    EXPECT_EQ(QueueOf(0).GetCount(), 0u);
}

// ---------------------------------------------------------------------------
// Routing to the owning process

TEST_F(EventsTest, WindowEventsGoToTheProcessThatOwnsTheWindowOrThePriorityProcess)
{
    VManualTickClock clock(10);
    int32_t owner = StartCommandListener("owner");
    int32_t priority = StartCommandListener("priority");
    VWindow w = Open(kWindowLevel_Document, true, owner, {0, 30, 300, 200});
    (void)Drain(owner);   // the activation news of the showing
    // The false result and the single record found below agree: the move was not queued.
    EXPECT_FALSE(server.PostMouse(kEventSub_MouseMoved, {40, 50}));   // a move is no event of the owner
    EXPECT_TRUE(server.PostMouse(kEventSub_MouseDown, {50.6, 60.2}));
    std::vector<Event8ZRecord> got = Drain(owner);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].what, 1);
    // The fractions are cut off: (50.6, 60.2) arrives as 50 and 60.
    EXPECT_EQ(got[0].whereh, 50);
    EXPECT_EQ(got[0].wherev, 60);

    // The time moves on before the button is released, so the 77 checked below can only come from
    // that mouse up.
    clock.Set(77);
    setpriorityevent(priority);
    EXPECT_TRUE(server.PostMouse(kEventSub_MouseUp, {50, 60}));
    EXPECT_TRUE(server.PostWheel({50, 60}, 0, 3));   // the wheel ignores the priority process
    // This is the mouse up. It went to the priority process although the window under the point
    // belongs to the owner.
    EXPECT_EQ(Drain(priority).size(), 1u);
    got = Drain(owner);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].what, 39);
    // The time of the release is noted even though the event went to the priority process.
    EXPECT_EQ(manager->GetLastMouseUpTicksCount(), 77u);

    // A shortcut taken by the application posts nothing.
    setpriorityevent(-1);
    V8ZEventDispatcher::SetShortcutHandler([](V8ZApplicationEvent*) { return true; });
    // The result is true because the key was dealt with, not because it was queued.
    EXPECT_TRUE(server.PostKey(kEventSub_KeyDown, VString("q"), 0, kModifier_Command, w));
    EXPECT_TRUE(Drain(owner).empty());
}

TEST_F(EventsTest, KeysGoToTheCaptureWindowAndAClickElsewhereClosesIt)
{
    int32_t owner = StartCommandListener("owner");
    int32_t popupOwner = StartCommandListener("popup");
    VWindow w = Open(kWindowLevel_Document, true, owner, {0, 30, 300, 200});
    VWindow popup = Open(kWindowLevel_Popup, true, popupOwner, {600, 30, 100, 100});
    (void)Drain(owner);   // the activation news of the showing
    (void)Drain(popupOwner);
    Capture8ZMouse(popup);
    // The key is aimed at w, yet the capture window's process receives it and the owner of w gets
    // nothing.
    EXPECT_TRUE(server.PostKey(kEventSub_KeyDown, VString("x"), 0, 0, w));
    EXPECT_EQ(Drain(popupOwner).size(), 1u);
    EXPECT_TRUE(Drain(owner).empty());

    // This point lies inside w and left of the popup, which starts at x 600, so it counts as a
    // click elsewhere.
    EXPECT_TRUE(server.PostMouse(kEventSub_MouseDown, {10, 50}));
    // The close request is a command, and the popup's listener picks it up only while the
    // scheduler runs.
    RunPasses(150);
    auto& received = ReceivedCommands()[popupOwner];
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].fCode, FourCC("CLOS"));
    EXPECT_EQ(received[0].fWindow, Get8ZWindowID(popup));
    EXPECT_EQ(Drain(owner).size(), 1u);   // the click itself still goes to its window
    // A click in the capture window itself closes nothing.
    EXPECT_TRUE(server.PostMouse(kEventSub_MouseDown, {650, 50}));
    // These passes give a wrongly sent second close command time to arrive; without them the
    // unchanged count would prove nothing.
    RunPasses(100);
    EXPECT_EQ(ReceivedCommands()[popupOwner].size(), 1u);
}

TEST_F(EventsTest, CommandsReachTheProcessOfTheirWindowOrTheFrontProcess)
{
    int32_t first = StartCommandListener("first");
    int32_t owner = StartCommandListener("owner");
    // The window is opened hidden, so at first there is neither a keyboard focus nor a front
    // document window. The results below depend on that until the window is shown.
    VWindow w = Open(kWindowLevel_Document, false, owner);

    // A command aimed at a window number needs no visible window, only an existing one.
    EXPECT_TRUE(Post8ZCommandTargetingWindow(Get8ZWindowID(w), FourCC("USER"), 3, 4, VString("text")));
    EXPECT_FALSE(Post8ZCommandTargetingWindow(12345, FourCC("USER"), 0, 0, VString()));   // no such window
    V8ZCommand copy;
    copy.fCode = FourCC("COPY");
    EXPECT_FALSE(Post8ZCommand(-1, copy));   // no keyboard focus window: dropped
    V8ZCommand quit;
    quit.fCode = FourCC("QUIT");
    EXPECT_TRUE(Post8ZCommand(-1, quit));   // no document window: the front process
    EXPECT_TRUE(Post8ZCommandTargetingProcess(owner, FourCC("ABCD"), 0, 0, VString()));

    // From here on the same two commands, posted again without a process, find w and go to its
    // owner.
    myShowAndSelectWindow(w);   // w becomes the focus and the front document window
    ASSERT_EQ(GetKeyboardFocus8Z(), w);
    EXPECT_TRUE(Post8ZCommand(-1, copy));
    EXPECT_TRUE(Post8ZCommand(-1, quit));
    quit.fWindow = 999;
    EXPECT_TRUE(Post8ZCommand(first, quit));   // a given process: no window number
    RunPasses(200);

    auto& atOwner = ReceivedCommands()[owner];
    // USER, ABCD, COPY and QUIT, in posting order. The COPY posted while nothing had the focus is
    // not among them.
    ASSERT_EQ(atOwner.size(), 4u);
    int32_t number = Get8ZWindowID(w);
    EXPECT_EQ(atOwner[0].fCode, FourCC("USER"));
    EXPECT_EQ(atOwner[0].fWindow, number);
    EXPECT_EQ(atOwner[0].fText.ToStdString(), "text");
    EXPECT_EQ(atOwner[0].fParam1, 3);
    EXPECT_EQ(atOwner[0].fParam2, 4);
    EXPECT_EQ(atOwner[1].fCode, FourCC("ABCD"));
    EXPECT_EQ(atOwner[1].fWindow, 0);
    EXPECT_EQ(atOwner[2].fCode, FourCC("COPY"));
    EXPECT_EQ(atOwner[2].fWindow, number);
    EXPECT_EQ(atOwner[3].fCode, FourCC("QUIT"));
    EXPECT_EQ(atOwner[3].fWindow, number);
    auto& atFirst = ReceivedCommands()[first];
    ASSERT_EQ(atFirst.size(), 2u);
    EXPECT_EQ(atFirst[0].fCode, FourCC("QUIT"));
    EXPECT_EQ(atFirst[0].fWindow, 0);
    // The 999 set before posting was replaced by 0, since the command was addressed to a process.
    EXPECT_EQ(atFirst[1].fWindow, 0);
}

// ---------------------------------------------------------------------------
// Current event and nested waits, inside a process

struct ProcessFindings {
    bool fOutsideIsNull = false;
    bool fNestingRestores = false;
    bool fConsumedSkipped = false;
    bool fIdleGivesNull = false;
    int fActingRuns = 0;
};
// The process body writes its results here and the test checks them after the process has ended.
ProcessFindings gFindings;
std::atomic<int32_t> gWaiterNumber{0};

// Runs as a process of its own, since the main task has no current event. It first nests two
// installers, then waits for the two events the test posts to it.
void CurrentEventBody(V8ZTaskConcrete*, IRefCountable*)
{
    auto a = AdoptRef(new V8ZApplicationEvent(FourCC("aaaa")));
    auto b = AdoptRef(new V8ZApplicationEvent(FourCC("bbbb")));
    bool ok = GetCurrent8ZEvent() == nullptr;
    {
        // An installer makes its event the current one for its own lifetime. Its destructor brings
        // back the previous event, so installers must end in reverse order, as these blocks
        // ensure.
        V8ZEventInstaller first(a.Get());
        ok = ok && GetCurrent8ZEvent() == a.Get();
        {
            V8ZEventInstaller second(b.Get());
            ok = ok && GetCurrent8ZEvent() == b.Get();
        }
        ok = ok && GetCurrent8ZEvent() == a.Get();
    }
    // A count of 1 shows that the installers left no reference behind.
    ok = ok && GetCurrent8ZEvent() == nullptr && a->GetRefCount() == 1;
    gFindings.fNestingRestores = ok;

    // Events that act by themselves are consumed; the next one is returned.
    V8ZEventScope scope;
    V8ZEvent* next = scope.WaitNext8ZEvent(120);
    // The acting event was posted first, so getting the second one proves that the wait ran and
    // consumed the first. The returned event is also the current one.
    gFindings.fConsumedSkipped = next != nullptr && next->GetKind() == FourCC("next") && GetCurrent8ZEvent() == next;
    gFindings.fIdleGivesNull = scope.WaitNext8ZEvent(1) == nullptr;
}

TEST_F(EventsTest, CurrentEventNestingAndNestedWaitsInAProcess)
{
    gFindings = {};
    EXPECT_EQ(GetCurrent8ZEvent(), nullptr);   // the main task is no language process
    int32_t n = New8ZTask(&CurrentEventBody, 0, VString("waiter"), 4, uint32_t(0), nullptr, nullptr);
    ASSERT_GT(n, 0);
    // An event posted to a number without a record is silently dropped, so the scheduler runs
    // until the new process has its record, for at most 100 passes.
    for (int i = 0; i < 100 && V8ZScheduler::Get()->GetRecord(n) == nullptr; ++i)
        scanprocess(false, true);
    auto acting = AdoptRef(new CountingEvent(true));
    ProcessPost8ZEvent(acting.Get(), n);
    ProcessPost8ZEvent(AdoptRef(new V8ZApplicationEvent(FourCC("next"))).Get(), n);
    // Ten seconds of real time keep a stuck process from hanging the test. The findings start out
    // false, so giving up early shows as a failure.
    int64_t deadline = VTaskMgr::GetMilliseconds() + 10000;
    while (HasActive8ZTasks() && VTaskMgr::GetMilliseconds() < deadline)
        scanprocess(true, true);
    EXPECT_TRUE(gFindings.fNestingRestores);
    EXPECT_TRUE(gFindings.fConsumedSkipped);
    EXPECT_TRUE(gFindings.fIdleGivesNull);
    EXPECT_EQ(acting->fRuns, 1);
}

}  // namespace
