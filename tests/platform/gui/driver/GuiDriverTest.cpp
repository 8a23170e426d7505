// The test driver plays a user only through the roads a window system
// uses: events on the window server's road with its own clock's ticks,
// presses on menu titles with scripted choices reaching the application's
// dispatcher, scripted dialog answers, and idle turns that run timers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gui/VAlert.h"
#include "platform/gui/VEvent.h"
#include "platform/gui/VIdleable.h"
#include "platform/gui/VMenu.h"
#include "platform/gui/VWindowServer.h"
#include "tests/support/VGuiDriver.h"

using namespace ovak;

namespace {

// One record per event that reaches the dispatcher. The driver posts input to the window server,
// the server hands it to RecordingDispatcher, and the tests then read these records in arrival
// order. Fields an event has no value for keep their defaults: a wheel record sets just the first
// three.
struct Seen {
    std::string fWhat;
    uint32_t fTicks;
    VPoint fPoint;
    std::string fText;
    uint16_t fKeyCode = 0;
    uint32_t fModifiers = 0;
};

// Stands where the application's event handling would be, so a test sees what came through the
// server and not what the driver meant to send. Returning true reports each event as handled.
struct RecordingDispatcher : IEventDispatcher {
    std::vector<Seen> fSeen;
    bool DispatchKeyEvent(const VWindow&, VKeyEvent* e) override
    {
        fSeen.push_back({e->GetSubKind() == kEventSub_KeyDown ? "key down" : "key up", e->GetTicks(), {},
                         e->GetText().ToStdString(), e->GetKeyCode(), e->GetModifiers()});
        return true;
    }
    bool DispatchMouseEvent(const VWindow&, VMouseEvent* e) override
    {
        // Every mouse event other than a press is logged as "up", so a test that counts two
        // records also shows that no move event was dispatched between press and release.
        fSeen.push_back({e->GetSubKind() == kEventSub_MouseDown ? "down" : "up", e->GetTicks(), e->GetPosition(), "",
                         0, e->GetModifiers()});
        return true;
    }
    bool DispatchWheelEvent(const VWindow&, VWheelEvent* e) override
    {
        // The delta is cut to a whole number for the text, so -3 reads "wheel -3"; the horizontal
        // delta is not recorded.
        fSeen.push_back({"wheel " + std::to_string(int(e->GetDeltaY())), e->GetTicks(), e->GetPosition()});
        return true;
    }
};

// The application side of menu commands: Quit asks first.
struct Application : IMenuCommandDispatcher {
    std::vector<std::string> fCommands;
    bool DispatchMenuCommand(const VMenuCommand& inCommand) override
    {
        fCommands.push_back(inCommand.fTitle.ToStdString());
        // The alert runs inside the dispatch of the command, before the menu choice returns to the
        // test. Its answer must therefore be queued before Quit is chosen.
        if (inCommand.fCommand == FourCC("quit"))
            fQuitConfirmed = VAlert::YesNoAlert(VString("Quit now?"));
        return true;
    }
    bool fQuitConfirmed = false;
};

// Builds one key window and a small menu bar on process-wide objects, so both ends of a test reset
// them. The window's corner at 100,100 is the offset between the window points given to the driver
// and the global points in the records.
class GuiDriver : public ::testing::Test {
protected:
    void SetUp() override
    {
        server.Reset();
        server.SetEventDispatcher(&events);
        VMenuManager::Reset();
        VMenuManager::SetCommandDispatcher(&app);
        window = server.CreateWindow(VRect{100, 100, 300, 200}, VString("Doc"), 8, kWindowOpt_CanBecomeMain);
        server.Show(window);
        server.Select(window);
        server.MakeKey(window);

        VRefPtr<VMenu> file = AdoptRef(new VMenu(VString("File")));
        file->Append(VMenuItem(VString("Open\xE2\x80\xA6"), FourCC("open")));
        VRefPtr<VMenu> recent = AdoptRef(new VMenu(VString("Open Recent")));
        recent->Append(VMenuItem(VString("Base A"), FourCC("rcnt")));
        file->Append(VMenuItem(VString("Open Recent"))).SetSubMenu(recent.Get());
        file->Append(VMenuItem(VString("Quit"), FourCC("quit")));
        bar = AdoptRef(new VMenuBar);
        bar->Append(file.Get());
        VMenuBar::Install(bar.Get());
    }
    void TearDown() override
    {
        // The server and the menu manager were given addresses of fixture members, so they are
        // reset here, while those members still exist.
        VMenuBar::Install(nullptr);
        VMenuManager::Reset();
        server.Reset();
    }

    // The clock starts at 500 for each test, since each gets a new fixture; the tick values
    // expected below count from there.
    VGuiDriver driver{500};
    VWindowServer& server = VWindowServer::Get();
    RecordingDispatcher events;
    Application app;
    VWindow window;
    VRefPtr<VMenuBar> bar;
};

TEST_F(GuiDriver, ClicksArriveAtGlobalPointsWithTheDriversTicks)
{
    ASSERT_TRUE(driver.Click(window, VPoint{10, 20}, kModifier_Shift));
    ASSERT_EQ(events.fSeen.size(), 2u);
    EXPECT_EQ(events.fSeen[0].fWhat, "down");
    EXPECT_EQ(events.fSeen[0].fTicks, 500u);
    // Window point 10,20 plus the window's corner 100,100.
    EXPECT_EQ(events.fSeen[0].fPoint, (VPoint{110, 120}));
    EXPECT_EQ(events.fSeen[0].fModifiers, uint32_t(kModifier_Shift));
    EXPECT_EQ(events.fSeen[1].fWhat, "up");
    EXPECT_EQ(events.fSeen[1].fTicks, 501u);
    EXPECT_FALSE(server.IsMouseButtonDown());

    events.fSeen.clear();
    ASSERT_TRUE(driver.DoubleClick(window, VPoint{5, 5}));
    // Down, up, down, up: records 0 and 2 are the two presses.
    ASSERT_EQ(events.fSeen.size(), 4u);
    // Both presses fall inside the 30-tick double-click interval.
    EXPECT_LT(events.fSeen[2].fTicks - events.fSeen[0].fTicks, 30u);
    EXPECT_EQ(events.fSeen[2].fWhat, "down");

    events.fSeen.clear();
    ASSERT_TRUE(driver.Wheel(window, VPoint{1, 1}, 0, -3));
    ASSERT_EQ(events.fSeen.size(), 1u);
    EXPECT_EQ(events.fSeen[0].fWhat, "wheel -3");
}

TEST_F(GuiDriver, DragMovesTheHeldMouseInStepsThatTrackersSee)
{
    // The drag moves the mouse without sending events, so a tracker has to poll the server in its
    // idle turn. The button check leaves out turns before the press or after the release.
    struct Tracker : IIdleable {
        std::vector<VPoint> fPoints;
        void Idle() override
        {
            if (VWindowServer::Get().IsMouseButtonDown())
                fPoints.push_back(VWindowServer::Get().GetMousePosition());
        }
    } tracker;
    VIdleManager::AddIdleable(&tracker);
    ASSERT_TRUE(driver.Drag(window, VPoint{0, 0}, VPoint{40, 20}, 4));
    VIdleManager::RemoveIdleable(&tracker);
    ASSERT_EQ(tracker.fPoints.size(), 4u);
    // Four steps over 40,20 are 10,5 each: the first idle turn already sees 110,105, and the
    // fourth sees the end point 140,120.
    EXPECT_EQ(tracker.fPoints[0], (VPoint{110, 105}));
    EXPECT_EQ(tracker.fPoints[3], (VPoint{140, 120}));
    ASSERT_EQ(events.fSeen.size(), 2u);
    EXPECT_EQ(events.fSeen[1].fPoint, (VPoint{140, 120}));
    // One tick passes per step, so the release comes four ticks after the press.
    EXPECT_EQ(events.fSeen[1].fTicks - events.fSeen[0].fTicks, 4u);
}

TEST_F(GuiDriver, TypingAndKeysGoToTheKeyWindow)
{
    // Three bytes but two characters: the two-byte one arrives whole in one key down, and each
    // character gives a down and an up, four events in all.
    ASSERT_TRUE(driver.Type(VString("a\xC3\xA9")));
    ASSERT_EQ(events.fSeen.size(), 4u);
    EXPECT_EQ(events.fSeen[0].fWhat, "key down");
    EXPECT_EQ(events.fSeen[0].fText, "a");
    EXPECT_EQ(events.fSeen[2].fText, "\xC3\xA9");
    EXPECT_EQ(events.fSeen[3].fWhat, "key up");
    events.fSeen.clear();
    ASSERT_TRUE(driver.Key(36, kModifier_Command));
    ASSERT_EQ(events.fSeen.size(), 2u);
    EXPECT_EQ(events.fSeen[0].fKeyCode, 36);
    EXPECT_EQ(events.fSeen[0].fModifiers, uint32_t(kModifier_Command));
}

TEST_F(GuiDriver, MenuChoiceByPathReachesTheApplication)
{
    ASSERT_TRUE(driver.ChooseMenuItem({"File", "Open\xE2\x80\xA6"}));
    ASSERT_TRUE(driver.ChooseMenuItem({"File", "Open Recent", "Base A"}));
    EXPECT_EQ(app.fCommands, (std::vector<std::string>{"Open\xE2\x80\xA6", "Base A"}));
    // A missing step cancels the menu and leaves no stray answer behind.
    EXPECT_FALSE(driver.ChooseMenuItem({"File", "Open Recent", "Base Z"}));
    // This path fails at its second step and the next at the menu title itself, while the one
    // above fails inside the submenu.
    EXPECT_FALSE(driver.ChooseMenuItem({"File", "Nothing", "More"}));
    EXPECT_FALSE(driver.ChooseMenuItem({"Edit", "Copy"}));
    // An answer left in the queue could be taken by a later, unrelated question.
    EXPECT_EQ(driver.GetPendingAnswers(), 0u);
    EXPECT_EQ(app.fCommands.size(), 2u);
}

TEST_F(GuiDriver, AnswerQueuedBeforeAMenuChoiceServesTheCommandsAlert)
{
    // Queued ahead of the menu choice, yet the menu question comes first and does not use it up:
    // answers are matched to questions by kind.
    driver.AnswerNextAlert(0);   // "Yes" to the question Quit will ask
    ASSERT_TRUE(driver.ChooseMenuItem({"File", "Quit"}));
    EXPECT_TRUE(app.fQuitConfirmed);
    std::vector<VScriptedQuestion> asked = driver.GetQuestions();
    // The path File, Quit is asked as a single menu question; the second question is the alert.
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].fKind, EQuestionKind::kMenu);
    EXPECT_EQ(asked[1].fKind, EQuestionKind::kAlert);
    EXPECT_EQ(asked[1].fMessage.ToStdString(), "Quit now?");
    EXPECT_TRUE(asked[1].fScripted);

    // Without an answer the alert is cancelled: no quit.
    ASSERT_TRUE(driver.ChooseMenuItem({"File", "Quit"}));
    // The flag was true from the first choice, so false here shows that the command ran again and
    // the cancelled alert counted as a no.
    EXPECT_FALSE(app.fQuitConfirmed);
}

TEST_F(GuiDriver, PrintAnswersAreFieldsForThePrintDialog)
{
    driver.AnswerNextPrint({{"copies", VString("3")}});
    driver.CancelNext(EQuestionKind::kPageSetup);
    VScriptedQuestion print;
    print.fKind = EQuestionKind::kPrint;
    // No dialog is opened; the test puts the question to the shared answer queue itself, as a
    // print dialog would.
    VScriptedAnswer a = VScriptedAnswers::Get().Ask(print);
    EXPECT_FALSE(a.fCancel);
    EXPECT_EQ(a.fFields["copies"].ToStdString(), "3");
    VScriptedQuestion setup;
    setup.fKind = EQuestionKind::kPageSetup;
    EXPECT_TRUE(VScriptedAnswers::Get().Ask(setup).fCancel);
}

TEST_F(GuiDriver, IdleAdvancesTheClockAndRunsTimersWhenDue)
{
    std::vector<uint32_t> once, every;
    VIdleManager::AddTimer(10, false, [&] { once.push_back(driver.GetTicks()); });
    int32_t repeating = VIdleManager::AddTimer(4, true, [&] { every.push_back(driver.GetTicks()); });
    int turns = 0;
    struct Counter : IIdleable {
        int* fTurns;
        void Idle() override { ++*fTurns; }
    } counter;
    counter.fTurns = &turns;
    VIdleManager::AddIdleable(&counter);
    VIdleManager::AddIdleable(&counter);   // once only
    // Twelve turns of one tick each take the clock from 500 to 512, so the single timer fires at
    // 510 and the repeating one at 504, 508 and 512.
    driver.Idle(12);
    EXPECT_EQ(turns, 12);
    EXPECT_EQ(once, std::vector<uint32_t>{510});
    EXPECT_EQ(every, (std::vector<uint32_t>{504, 508, 512}));
    VIdleManager::RemoveTimer(repeating);
    VIdleManager::RemoveIdleable(&counter);
    driver.Idle(8);
    // The next run would have been at 516, inside these eight turns, had the timer not been
    // removed.
    EXPECT_EQ(every.size(), 3u);
    EXPECT_EQ(turns, 12);
    EXPECT_EQ(driver.GetTicks(), 520u);

    // A timer that removes another due at the same tick stops it.
    int32_t second = 0;
    bool secondRan = false;
    VIdleManager::AddTimer(2, false, [&] { VIdleManager::RemoveTimer(second); });
    second = VIdleManager::AddTimer(2, false, [&] { secondRan = true; });
    driver.Idle(3);
    EXPECT_FALSE(secondRan);

    // A callback of 0 ticks runs at the next run, even on a clock that
    // stands still; one added by it, at the run after.
    int soon = 0;
    VIdleManager::AddTimer(0, false, [&] {
        // Adding 1 here and 10 in the inner callback tells the runs apart: 1 means the outer
        // alone, 11 both once. The third run leaves 11, so neither repeats.
        ++soon;
        VIdleManager::AddTimer(0, false, [&] { soon += 10; });
    });
    VIdleManager::RunIdle();
    EXPECT_EQ(soon, 1);
    VIdleManager::RunIdle();
    EXPECT_EQ(soon, 11);
    VIdleManager::RunIdle();
    EXPECT_EQ(soon, 11);
}

}  // namespace
