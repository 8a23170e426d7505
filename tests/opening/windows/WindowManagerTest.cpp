// The window manager: window numbers and their reuse, levels, keyboard
// focus by level, mouse capture, focus notifications and update regions.
#include <vector>

#include "opening/events/V8ZApplicationEvents.h"
#include "WindowsFixture.h"

using namespace ovak;
using namespace ovak_test;

namespace {

// Window numbers of the focus notifications waiting in process 0's queue.
std::vector<int32_t> DrainFocusNotifications()
{
    std::vector<int32_t> numbers;
    // Open registers its windows for process 0 by default, so their notifications land in the
    // queue of this record.
    processinfo* record = V8ZScheduler::Get()->GetRecord(0);
    // Takes events until the queue returns null, so the queue is empty afterwards.
    while (V8ZEvent* e = record->fEventQueue.Get(true, nullptr)) {
        // Events of other kinds are taken out and dropped without being reported.
        if (e->GetWhat() == kWhat_WindowEvent)
            numbers.push_back(e->GetMessage());
        // Each event taken from the queue comes with a reference that the caller has to release.
        e->Release();
    }
    return numbers;
}

// The scheduler and its event queue live as long as the executable, while the manager is new for
// each test. Set-up therefore empties the queue, or notifications left by an earlier test would
// turn up in the lists compared here.
class WindowManagerTest : public WindowsTest {
protected:
    void SetUp() override
    {
        WindowsTest::SetUp();
        (void)DrainFocusNotifications();
    }
};

TEST_F(WindowManagerTest, NumbersCarryGenerationAndSlotAndGoStaleWhenTheSlotIsReused)
{
    VWindow a = Open(kWindowLevel_Document);
    int32_t numberA = manager->Get8ZWindowID(a);
    // A window number is the generation times 65536 plus the slot, so generation 1 in slot 0 gives
    // 65536.
    EXPECT_EQ(numberA, 65536);
    EXPECT_EQ(manager->Find8ZWindowByID(numberA), a);
    manager->RemoveState(manager->FindState(a));
    VWindow b = Open(kWindowLevel_Document);
    EXPECT_EQ(manager->Get8ZWindowID(b), 131072);   // slot 0 again, generation 2
    // The slot is in use again, but the old number carries generation 1 and the slot now has 2, so
    // it finds nothing instead of the wrong window.
    EXPECT_TRUE(manager->Find8ZWindowByID(numberA).IsNull());
    EXPECT_EQ(manager->GetStateByID(numberA), nullptr);
    VWindow c = Open(kWindowLevel_Document);
    // The generation counts registrations over the whole manager and not per slot: slot 1 is used
    // for the first time here and still gets 3.
    EXPECT_EQ(manager->Get8ZWindowID(c), (3 << 16) | 1);

    // The numbers cover zero, generation 0, the live generation 2 with a slot that is far too
    // high, the same generation with the unused slot 7, and a negative value.
    for (int32_t bad : {0, 32768, 131072 | 0x8000, (2 << 16) | 7, -1})
        EXPECT_EQ(manager->GetStateByID(bad), nullptr) << bad;
    EXPECT_EQ(manager->Get8ZWindowID(VWindow()), 0);
    // A stale number gives -1 because 0 is a real process.
    EXPECT_EQ(manager->GetProcess8ZID(numberA), -1);
}

TEST_F(WindowManagerTest, WalksSkipFreeSlotsAndKeepSlotOrder)
{
    VWindow a = Open(kWindowLevel_Document);
    VWindow b = Open(kWindowLevel_Floating);
    VWindow c = Open(kWindowLevel_Document);
    manager->RemoveState(manager->FindState(b));
    VWindow d = Open(kWindowLevel_Floating);   // takes b's slot
    std::vector<VWindow> seen;
    for (V8ZWindowStateIterator it(manager.get()); it.GetState() != nullptr; it.GetNextState())
        seen.push_back(it.GetState()->fWindow);
    // The walk goes by slot and not by age: d was opened last but sits in slot 1, between a in
    // slot 0 and c in slot 2.
    EXPECT_EQ(seen, (std::vector<VWindow>{a, d, c}));
    manager->RemoveState(manager->FindState(a));
    int32_t index = 0;
    // Slot 0 is free by now, so the search from index 0 goes on to slot 1 and leaves the index at
    // 2, ready for the next call.
    EXPECT_EQ(manager->GetNextState(index)->fWindow, d);
    EXPECT_EQ(index, 2);
    // A negative index ends the walk at once with null.
    index = -1;
    EXPECT_EQ(manager->GetNextState(index), nullptr);
    // The vector starts with a stale entry to show that the search replaces its contents and does
    // not append to them.
    std::vector<VWindow> documents{a};
    manager->Find8ZWindowsByLevel(kWindowLevel_Document, documents);
    EXPECT_EQ(documents, (std::vector<VWindow>{c}));
    // The free function goes through the installed application manager, which is the one from the
    // fixture.
    EXPECT_EQ(Get8ZWindowState(c), manager->FindState(c));
}

TEST_F(WindowManagerTest, RegistrationErrorsUpdatesAndStamp)
{
    VError error = VE_OK;
    EXPECT_EQ(manager->AddState(error, VWindow(), 0, 1, VWindow()), nullptr);
    // A null window is refused with an error of the 'ovak' family, and no state is returned.
    EXPECT_EQ(error, MakeError(FourCC("ovak"), 3));

    int32_t stamp = manager->GetModificationStamp();
    // Created directly on the server and not with Open, so that the AddState call below is its
    // first registration.
    VWindow w = server.CreateWindow({0, 30, 10, 10}, VString("w"), 8, 0);
    V8ZWindowState* s = manager->AddState(error, w, 0, 0, VWindow());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(error, VE_OK);
    EXPECT_EQ(s->fLevel, kWindowLevel_Document);   // 0 becomes 1
    int32_t number = manager->Get8ZWindowID(w);
    // Registering again updates owner and level, keeps the number.
    EXPECT_EQ(manager->AddState(error, w, 5, kWindowLevel_Modal, VWindow()), s);
    EXPECT_EQ(s->fProcess, 5);
    EXPECT_EQ(manager->GetWindowLevel(w), kWindowLevel_Modal);
    EXPECT_EQ(manager->Get8ZWindowID(w), number);
    manager->RemoveState(s);
    // Registering, registering again and removing each move the stamp by one, hence three.
    EXPECT_EQ(manager->GetModificationStamp(), stamp + 3);
    manager->RemoveState(s);   // no longer registered: nothing
    EXPECT_EQ(manager->GetModificationStamp(), stamp + 3);
}

TEST_F(WindowManagerTest, GenerationWrapNeverGivesWindowNumberZero)
{
    VWindow w = server.CreateWindow({0, 30, 10, 10}, VString("w"), 8, 0);
    VError error = VE_OK;
    // The generation has 16 bits, so 65538 rounds carry it past its wrap. Slot 0 is free again in
    // each round, which means a generation of 0 would give the number 0, the value that stands for
    // no window.
    for (int i = 0; i < 65536 + 2; ++i) {
        V8ZWindowState* s = manager->AddState(error, w, 0, 1, VWindow());
        // An assertion that ends the test at the first zero, instead of reporting inside a loop of
        // this length.
        ASSERT_NE(manager->Get8ZWindowID(s), 0) << i;
        manager->RemoveState(s);
    }
}

TEST_F(WindowManagerTest, LevelsDecideFocusabilityAndMenuHandling)
{
    struct FormServices : IV8ZWindowContextServices {
        // Accepts any form as a menu handler, so the results below depend only on the level and on
        // a form being present.
        bool IsMenuHandler(saisierec*) override { return true; }
    } services;
    // The services are a local object, so the previous ones are kept and put back before the test
    // ends; otherwise a dangling pointer would stay installed.
    IV8ZWindowContextServices* previous = SetWindowContextServices(&services);
    struct Case {
        WindowLevel fLevel;
        bool fFocusable;
        bool fMenuHandler;
    };
    // Levels 3 and 5 show that the two answers are independent: 3 takes the focus but handles no
    // menus, 5 is the reverse.
    for (Case c : {Case{1, true, true}, Case{2, false, false}, Case{3, true, false}, Case{4, true, true},
                   Case{7, false, false}, Case{5, false, true}}) {
        VWindow w = Open(c.fLevel);
        EXPECT_EQ(manager->GetKeyboardFocusable8Z(w), c.fFocusable) << c.fLevel;
        EXPECT_FALSE(manager->IsMenuHandler(w)) << "no form yet, level " << c.fLevel;
        (void)manager->AssociateZwithWindow(FakeForm(0), w);
        EXPECT_EQ(manager->IsMenuHandler(w), c.fMenuHandler) << c.fLevel;
    }
    SetWindowContextServices(previous);

    struct TypeCase {
        int32_t fType;
        int32_t fLevel;
        WindowLevel fExpected;
    };
    // Types 720 and 735 give level 3 while 736 falls back to 1, which marks the upper edge of that
    // range. In the last case a level given by the caller wins: type 1 alone gives 4, but with
    // level 2 it stays 2.
    for (TypeCase c : {TypeCase{1, 0, 4}, TypeCase{5, 0, 4}, TypeCase{255, 0, 7}, TypeCase{720, 0, 3},
                       TypeCase{735, 0, 3}, TypeCase{736, 0, 1}, TypeCase{1990, 0, 3}, TypeCase{8, 0, 1},
                       TypeCase{1, 2, 2}})
        EXPECT_EQ(ComputeWindowLevel(c.fType, c.fLevel), c.fExpected) << c.fType;
}

TEST_F(WindowManagerTest, AVisibleFocusableWindowOfALowerLevelInFrontKeepsTheFocusAway)
{
    struct Case {
        WindowLevel fFront;
        bool fFrontFocusable;
        bool fFrontVisible;
        WindowLevel fBack;
        bool fExpected;
    };
    // The first case is the one that blocks: a visible, focusable document in front of a modal
    // window. The others change one condition at a time, by swapping the levels, making the front
    // window unfocusable, using a floating one, hiding it or giving both the same level, and the
    // focus goes through.
    const Case cases[] = {
        {kWindowLevel_Document, true, true, kWindowLevel_Modal, false},
        {kWindowLevel_Modal, true, true, kWindowLevel_Document, true},
        {kWindowLevel_Document, false, true, kWindowLevel_Modal, true},
        {kWindowLevel_Floating, true, true, kWindowLevel_Document, true},
        {kWindowLevel_Document, true, false, kWindowLevel_Modal, true},
        {kWindowLevel_Document, true, true, kWindowLevel_Document, true},
    };
    for (const Case& c : cases) {
        // Gives every case its own server and manager, so that no window of an earlier case lies
        // in front. The TearDown at the end of the loop body pairs with it, and the framework's
        // own TearDown then finds a null manager and has nothing left to free.
        SetUp();
        // The back window must be opened first, because each shown window comes in front of the
        // others.
        VWindow back = Open(c.fBack);
        VWindow front = Open(c.fFront, c.fFrontVisible);
        // Sets the flag explicitly, since the level alone would decide it otherwise.
        manager->SetKeyboardFocusable8Z(front, c.fFrontFocusable);
        EXPECT_EQ(manager->SetKeyboardFocus8Z(back, false), c.fExpected)
            << "front " << c.fFront << " back " << c.fBack;
        EXPECT_EQ(manager->GetKeyboardFocus8Z() == back, c.fExpected);
        // The manager's record and the platform's key window have to agree, whether the request
        // was granted or refused.
        EXPECT_EQ(server.GetKeyWindow() == back, c.fExpected);
        TearDown();
    }
}

TEST_F(WindowManagerTest, WindowsThatCannotTakeTheFocus)
{
    VWindow hidden = Open(kWindowLevel_Document, false);
    VWindow shown = Open(kWindowLevel_Document);
    VWindow unregistered = server.CreateWindow({0, 30, 10, 10}, VString("u"), 8, 0);
    EXPECT_FALSE(manager->SetKeyboardFocus8Z(VWindow(), false));
    EXPECT_FALSE(manager->SetKeyboardFocus8Z(hidden, false));
    EXPECT_FALSE(manager->SetKeyboardFocus8Z(unregistered, false));   // invisible
    server.Show(unregistered);
    // Being registered is not required: the same window was refused above only because it was not
    // shown.
    EXPECT_TRUE(manager->CanTakeKeyboardFocus(unregistered));
    EXPECT_TRUE(manager->SetKeyboardFocus8Z(shown, false));
    // False here means that nothing changed, not that the window lacks the focus;
    // HasKeyboardFocus8Z answers that question.
    EXPECT_FALSE(manager->SetKeyboardFocus8Z(shown, false));   // already has it
    EXPECT_TRUE(manager->HasKeyboardFocus8Z(shown));
}

TEST_F(WindowManagerTest, TheMouseCaptureWindowHoldsTheFocusAlone)
{
    VWindow doc = Open(kWindowLevel_Document);
    VWindow popup = Open(kWindowLevel_Popup);
    ASSERT_TRUE(manager->SetKeyboardFocus8Z(doc, false));
    manager->Capture8ZMouse(popup);
    // The capturing window is reported as the focus although doc was given it just before and no
    // focus call was made for popup.
    EXPECT_EQ(manager->GetKeyboardFocus8Z(), popup);
    EXPECT_TRUE(manager->HasKeyboardFocus8Z(popup));
    EXPECT_FALSE(manager->HasKeyboardFocus8Z(doc));
    VWindow other = Open(kWindowLevel_Document);
    // This window would be accepted without the capture, as the same call shows once the capture
    // has ended.
    EXPECT_FALSE(manager->SetKeyboardFocus8Z(other, false));
    EXPECT_TRUE(manager->SetKeyboardFocus8Z(popup, false));   // unfocusable level, but it captures
    EXPECT_EQ(server.GetKeyWindow(), popup);
    // Capturing with a null window is how the capture is released.
    manager->Capture8ZMouse(VWindow());
    EXPECT_TRUE(manager->SetKeyboardFocus8Z(other, false));
    // Closing the capture window ends the capture.
    manager->Capture8ZMouse(popup);
    // The window is closed on the server, and the manager drops its capture without being told by
    // the test.
    server.Close(popup);
    EXPECT_TRUE(manager->GetCapture8ZMouse().IsNull());
}

TEST_F(WindowManagerTest, AGainCancelledByALossBeforeItWasHandledSendsOneNotification)
{
    VWindow a = Open(kWindowLevel_Document);
    VWindow b = Open(kWindowLevel_Document);
    (void)DrainFocusNotifications();   // activation news of the showing
    V8ZWindowState* sa = manager->FindState(a);
    ASSERT_TRUE(manager->SetKeyboardFocus8Z(a, false));
    // The flag stays up until the form has handled the gain, which nothing does in this test.
    EXPECT_TRUE(sa->fFocusGained);
    ASSERT_TRUE(manager->SetKeyboardFocus8Z(b, false));
    // The gain of a was still unhandled when b took the focus, so the two cancel out: a ends with
    // neither flag, and its form will see no gain and no loss.
    EXPECT_FALSE(sa->fFocusGained);
    EXPECT_FALSE(sa->fFocusLost);
    EXPECT_FALSE(sa->fHasFocus);
    EXPECT_TRUE(manager->FindState(b)->fFocusGained);
    int32_t na = manager->Get8ZWindowID(a), nb = manager->Get8ZWindowID(b);
    // The single entry for a dates from its gain; the loss that cancelled it posted nothing.
    EXPECT_EQ(DrainFocusNotifications(), (std::vector<int32_t>{na, nb}));

    // Once the form handled its gain, a loss is notified.
    manager->FindState(b)->fFocusGained = false;
    ASSERT_TRUE(manager->SetKeyboardFocus8Z(a, false));
    EXPECT_TRUE(manager->FindState(b)->fFocusLost);
    // The loss of b is posted before the gain of a.
    EXPECT_EQ(DrainFocusNotifications(), (std::vector<int32_t>{nb, na}));
}

TEST_F(WindowManagerTest, CheckingTheFocusFollowsThePlatformOrWalksFromTheFront)
{
    VWindow doc = Open(kWindowLevel_Document);
    VWindow palette = Open(kWindowLevel_Floating);
    // Restricted: only documents and modal windows are offered the focus.
    manager->CheckKeyboardFocus8Z(true);
    // The palette was opened later and lies in front, but the restricted check passes over it and
    // reaches the document.
    EXPECT_EQ(manager->GetKeyboardFocus8Z(), doc);
    // The platform made the palette key behind the manager's back.
    server.MakeKey(palette);
    EXPECT_EQ(manager->GetKeyboardFocus8Z(), palette);   // through the platform's news
    // The manager's records are made wrong by hand, while the palette is still the key window on
    // the server.
    manager->FindState(palette)->fHasFocus = false;
    manager->FindState(doc)->fHasFocus = true;
    manager->CheckKeyboardFocus8Z(true);
    // The key window of the platform wins over the records, even in the restricted check that
    // would not have offered the palette the focus.
    EXPECT_EQ(manager->GetKeyboardFocus8Z(), palette);
    EXPECT_FALSE(manager->FindState(doc)->fHasFocus);

    // Unrestricted, the front-most window that accepts takes it.
    SetUp();
    VWindow doc2 = Open(kWindowLevel_Document);
    VWindow palette2 = Open(kWindowLevel_Floating);
    manager->CheckKeyboardFocus8Z(false);
    // The set-up was run again, so no window was key and the check had to walk: the palette,
    // opened last, comes first.
    EXPECT_EQ(manager->GetKeyboardFocus8Z(), palette2);
    (void)doc2;
}

TEST_F(WindowManagerTest, InvalidationAddsWholeRegionsThatMeetTheContent)
{
    VWindow w = Open(kWindowLevel_Document, true, 0, {0, 30, 100, 50});
    V8ZWindowState* s = manager->FindState(w);
    // The region is in the window's own coordinates. The content is 100 wide, so its last column
    // is 99 and a region starting at 100 misses it.
    s->InvalRegion(VRegion(VRect{100, 0, 20, 20}));   // wholly right of the content
    EXPECT_TRUE(s->fDirtyRegion.IsEmpty());
    EXPECT_EQ(manager->GetFirstDirtyWindowState(), nullptr);
    s->InvalRegion(VRegion(VRect{99, 49, 20, 20}));   // one point inside
    // The point (99, 49) is the last one of the 100 by 50 content. Touching it is enough, and the
    // region is kept whole and not cut at the content's edge.
    EXPECT_EQ(s->fDirtyRegion.GetBounds(), (VRect{99, 49, 20, 20}));
    EXPECT_EQ(manager->GetFirstDirtyWindowState(), s);
    EXPECT_EQ(manager->GetFirstDirtyWindowStateEligibleForUpdate(0), s);
    // The window belongs to process 0, so it is not offered to another process.
    EXPECT_EQ(manager->GetFirstDirtyWindowStateEligibleForUpdate(3), nullptr);
    s->fDrawingCounter = 1;
    // While the drawing counter is not zero the window stays dirty but is left out of the updates.
    EXPECT_EQ(manager->GetFirstDirtyWindowStateEligibleForUpdate(0), nullptr);
    s->fDrawingCounter = 0;
    s->ClearDirtyRegion();
    EXPECT_EQ(manager->GetFirstDirtyWindowState(), nullptr);
}

TEST_F(WindowManagerTest, UpdateDisablingNestsAndOnlyTheFirstHoldsTheScreen)
{
    VWindow w = Open(kWindowLevel_Document);
    EXPECT_TRUE(manager->IsUpdateEventsEnabled(w));
    manager->SetUpdateEventsEnabled(w, false);
    manager->SetUpdateEventsEnabled(w, false);
    // Two disabling calls are counted, yet the window's screen updates are held once.
    EXPECT_EQ(w.GetData()->fScreenUpdatesHeld, 1);
    manager->SetUpdateEventsEnabled(w, true);
    // One of the two disabling calls is still open, so updates stay off until the second enabling
    // call.
    EXPECT_FALSE(manager->IsUpdateEventsEnabled(w));
    manager->SetUpdateEventsEnabled(w, true);
    EXPECT_TRUE(manager->IsUpdateEventsEnabled(w));
    // Returns the previous counter, 0, and with false as the last argument sets it to exactly 3.
    EXPECT_EQ(manager->SetUpdateEventsEnabledCounter(w, 3, false), 0);
    // With true the value is added: 3 is returned and 3 - 1 = 2 remains.
    EXPECT_EQ(manager->SetUpdateEventsEnabledCounter(w, -1, true), 3);
    // Adding 0 is a way to read the counter without changing it.
    EXPECT_EQ(manager->SetUpdateEventsEnabledCounter(w, 0, true), 2);
    VWindow unregistered = server.CreateWindow({0, 30, 10, 10}, VString("u"), 8, 0);
    EXPECT_TRUE(manager->IsUpdateEventsEnabled(unregistered));
    // A window without a state has no counter, so its updates count as enabled and the call
    // returns 0.
    EXPECT_EQ(manager->SetUpdateEventsEnabledCounter(unregistered, 3, false), 0);
}

TEST_F(WindowManagerTest, KindSwapsAndActivityTokens)
{
    VWindow w = Open(kWindowLevel_Document);
    V8ZWindowState* s = manager->FindState(w);
    s->fKind = FourCC("USER");
    // With false the kind changes if it is the first one named, and the old kind is saved for a
    // later restore.
    s->SwapKinds(FourCC("USER"), FourCC("TABL"), false);
    EXPECT_EQ(s->fKind, FourCC("TABL"));
    s->SwapKinds(FourCC("TABL"), FourCC("XXXX"), true);   // saved kind differs: nothing
    EXPECT_EQ(s->fKind, FourCC("TABL"));
    // With true the saved kind comes back when it matches the first argument, and the saved value
    // is then cleared to 0.
    s->SwapKinds(FourCC("USER"), 0, true);
    EXPECT_EQ(s->fKind, FourCC("USER"));
    EXPECT_EQ(s->fSavedKind, 0u);

    struct NamedForms : IV8ZWindowContextServices {
        VString GetDecoratedFormName(saisierec*) override { return VString("[Table_1]; \"Input\""); }
    } services;
    IV8ZWindowContextServices* previous = SetWindowContextServices(&services);
    // Returns the form that was associated before, which is null the first time.
    EXPECT_EQ(manager->AssociateZwithWindow(FakeForm(1), w), nullptr);
    ASSERT_TRUE(s->fActivityToken.has_value());
    // The token exists as long as the window has a form and carries "Form: " followed by the name
    // the services return.
    EXPECT_EQ(s->fActivityToken->ToStdString(), "Form: [Table_1]; \"Input\"");
    EXPECT_EQ(manager->AssociateZwithWindow(nullptr, w), FakeForm(1));
    EXPECT_FALSE(s->fActivityToken.has_value());
    SetWindowContextServices(previous);
}

TEST_F(WindowManagerTest, MouseUpRequests)
{
    VWindow a = Open(kWindowLevel_Document);
    VWindow b = Open(kWindowLevel_Document);
    manager->SetLastMouseUpTicksCount(100);
    server.SetMouse({0, 0}, false);
    // The time 200 is later than the last mouse-up at 100, so the request fails only because the
    // button is not down.
    EXPECT_FALSE(manager->WantsMouseUp(a, 200));   // button up
    server.SetMouse({0, 0}, true);
    EXPECT_FALSE(manager->WantsMouseUp(a, 99));   // older than the last mouse-up
    // A request with the same time as the last mouse-up still counts; only an earlier one is
    // refused.
    EXPECT_TRUE(manager->WantsMouseUp(a, 100));
    EXPECT_EQ(manager->GetWantsMouseUpWindow(), a);
    manager->Capture8ZMouse(b);
    // While b captures the mouse a is refused, although the button is down and the time is late
    // enough.
    EXPECT_FALSE(manager->WantsMouseUp(a, 200));
    EXPECT_TRUE(manager->WantsMouseUp(b, 200));
    manager->UnregisterMouseUpWindow();
    // Unregistering clears the waiting window, here b, whose request was the last one granted.
    EXPECT_TRUE(manager->GetWantsMouseUpWindow().IsNull());
}

}  // namespace
