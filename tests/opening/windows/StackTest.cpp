// Window stacks of the processes and the windows opened by the language.
#include "forms/drawing/detail/VCocoaWindowHelpers.h"
#include "interpreter/processes/V8ZWorker.h"
#include "opening/menus/V8ZToolbar.h"
#include "opening/windows/V8ZLanguageWindows.h"
#include "opening/windows/VWindowStack.h"
#include "platform/core/VError.h"
#include "WindowsFixture.h"

using namespace ovak;
using namespace ovak_test;

namespace {

// Exercises a VWindowStack through windows opened on the fixture's fresh window server and
// manager. Each test gets its own empty stack, fills it with SetBaseWindow, PushWindow or
// NewWindowFromLanguage, then checks the entries, the windows' state and what comes back when they
// are popped or disposed. Forms are stood in for by FakeForm pointers tied to a window, which is
// enough to make the stack treat that window as taken. Open puts each shown window in front of the
// earlier ones, so the order of the Open calls is also the front-to-back order on the server.
class StackTest : public WindowsTest {
protected:
    void SetUp() override
    {
        // This override hides the base set-up, which creates the window manager; without the call,
        // Open would go through a null manager.
        WindowsTest::SetUp();
        VCocoaWindowHelpers::Install();   // the application's window factory
    }
    VRefPtr<VWindowStack> stack = AdoptRef(new VWindowStack);
};

TEST_F(StackTest, TheBaseWindowIsNeverPopped)
{
    VWindow base = Open(kWindowLevel_Document);
    stack->SetBaseWindow(base, VString("close"), false, nullptr);
    stack->SetBaseWindow(Open(kWindowLevel_Document), VString(), false, nullptr);   // not empty: ignored
    EXPECT_EQ(stack->GetEntries().size(), 1u);
    // With a base window the single entry counts as nothing to pop, so the result is a null window
    // and the entry stays.
    EXPECT_TRUE(stack->PopTopFreeWindow().IsNull());
    EXPECT_EQ(stack->GetTopWindow(), base);
    // The ignored second call passed an empty close method, so still reading "close" shows that it
    // did not overwrite the first entry either.
    EXPECT_EQ(stack->GetTopWindowCloseMethod().ToStdString(), "close");
    // Without a base window, one entry is enough to pop.
    auto plain = AdoptRef(new VWindowStack);
    VWindow w = Open(kWindowLevel_Document);
    plain->PushWindow(w, VString(), false, nullptr);
    EXPECT_EQ(plain->PopTopFreeWindow(), w);
    EXPECT_FALSE(w.IsClosed());   // popped, still open
    // An empty stack also answers with a null window, so callers test IsNull rather than the entry
    // count.
    EXPECT_TRUE(plain->PopTopFreeWindow().IsNull());
}

TEST_F(StackTest, DisposingFreeWindowsStopsAtAFormAndKeepsTheBase)
{
    VWindow base = Open(kWindowLevel_Document);
    VWindow free1 = Open(kWindowLevel_Document);
    VWindow free2 = Open(kWindowLevel_Document);
    stack->SetBaseWindow(base, VString(), false, nullptr);
    stack->PushWindow(free1, VString(), false, nullptr);
    stack->PushWindow(free2, VString(), false, nullptr);

    (void)AssociateZwithWindow(FakeForm(0), free2);
    // Disposal starts from the top, so the form on free2 also protects free1 beneath it, although
    // free1 has no form of its own.
    stack->DisposeFreeWindows(1, false);
    EXPECT_EQ(stack->GetEntries().size(), 3u);   // the top carries a form: nothing closes
    EXPECT_EQ(stack->GetTopZ(), FakeForm(0));

    (void)AssociateZwithWindow(nullptr, free2);
    stack->DisposeFreeWindows(1, false);
    EXPECT_TRUE(free1.IsClosed());
    EXPECT_TRUE(free2.IsClosed());
    EXPECT_FALSE(base.IsClosed());
    // With the form gone the same call takes the stack from three entries to one, closing both
    // free windows.
    EXPECT_EQ(stack->GetEntries().size(), 1u);

    // Unlike DisposeFreeWindows, this call takes the base window as well.
    stack->DisposeWindows();
    EXPECT_TRUE(base.IsClosed());
    EXPECT_TRUE(stack->GetEntries().empty());
    // The answer is false even with no entries left, so it must not be read as a test for an empty
    // stack.
    EXPECT_FALSE(stack->HasNoBaseWindow());
}

TEST_F(StackTest, PoppingRestoresTheSavedFocusableStateOfTheNewTop)
{
    VWindow a = Open(kWindowLevel_Document);
    stack->PushWindow(a, VString(), false, nullptr);
    // The state has to be saved before it is changed below; saved afterwards, it would be false
    // and the pop would restore false.
    stack->SaveTopWindowFocusableState();   // a is focusable
    SetKeyboardFocusable8Z(a, false);       // while a modal window covers it
    VWindow b = Open(kWindowLevel_Modal);
    stack->PushWindow(b, VString(), false, nullptr);
    EXPECT_EQ(stack->PopTopFreeWindow(), b);
    // Nothing in the test sets the flag back to true: popping b made a the top again, and that
    // brought back its saved state.
    EXPECT_TRUE(GetKeyboardFocusable8Z(a));
}

TEST_F(StackTest, WorkerMessagesWaitOnlyInAFreeTopWindow)
{
    VWindow base = Open(kWindowLevel_Document);
    VWindow top = Open(kWindowLevel_Document);
    stack->SetBaseWindow(base, VString(), false, nullptr);
    stack->PushWindow(top, VString(), false, nullptr);
    // The function in the message is a placeholder; the test follows only where the message is
    // queued and how many references it has.
    auto message = AdoptRef(new V8ZWorkerMessage([](VDBLanguageContext*, VFormContext*) { return int16_t(0); }, false));
    stack->PostTopWindowWorkerMessage(base, message.Get());   // not the top window
    EXPECT_TRUE(stack->GetEntries().back().fPendingMessages.empty());
    (void)AssociateZwithWindow(FakeForm(1), top);
    stack->PostTopWindowWorkerMessage(top, message.Get());   // the top already has a form
    EXPECT_TRUE(stack->GetEntries().back().fPendingMessages.empty());
    (void)AssociateZwithWindow(nullptr, top);
    stack->PostTopWindowWorkerMessage(top, message.Get());
    ASSERT_EQ(stack->GetEntries().back().fPendingMessages.size(), 1u);
    // One reference belongs to the local variable and one to the queue, which makes two.
    EXPECT_EQ(message->GetRefCount(), 2);   // the entry holds it

    St8ZWindowInfo copy = stack->GetEntries().back();
    EXPECT_TRUE(copy.fPendingMessages.empty());   // copies start without messages
    EXPECT_EQ(copy.fWindow, top);

    std::vector<V8ZWorkerMessage*> taken;
    // The empty vector changes places with the entry's queue, so the queue's reference passes to
    // the caller.
    stack->SwapTopWindowWorkerMessages(taken);
    ASSERT_EQ(taken.size(), 1u);
    // The vector holds plain pointers and releases nothing by itself, so the reference taken over
    // must be dropped by hand; the count goes from 2 back to 1.
    taken[0]->Release();
    EXPECT_EQ(message->GetRefCount(), 1);
}

TEST_F(StackTest, OutOfOrderWhenAnotherStackWindowButAPaletteIsInFront)
{
    VWindow base = Open(kWindowLevel_Document);
    VWindow palette = Open(kWindowLevel_Floating);
    VWindow top = Open(kWindowLevel_Document);
    stack->SetBaseWindow(base, VString(), false, nullptr);
    stack->PushWindow(palette, VString(), false, nullptr);
    stack->PushWindow(top, VString(), false, nullptr);
    EXPECT_FALSE(stack->IsDisordered());   // the top window is in front
    // Front to back the order is now palette, top, base.
    server.BringToFront(palette);
    EXPECT_FALSE(stack->IsDisordered());   // a floating window of the stack in front of the top
    server.BringToFront(base);
    EXPECT_TRUE(stack->IsDisordered());    // a document window of the stack in front of the top
    // Hiding both windows leaves top as the only visible window of the stack, although the server
    // order has not been put right.
    server.Hide(base);
    server.Hide(palette);
    EXPECT_FALSE(stack->IsDisordered());   // hidden windows do not count
    auto empty = AdoptRef(new VWindowStack);
    EXPECT_FALSE(empty->IsDisordered());
    EXPECT_FALSE(empty->FindWindow(base));
}

TEST_F(StackTest, LanguageWindowsArePushedWithTheirCloseMethodAndGeometry)
{
    auto geometry = AdoptRef(new VValueBag);
    V8ZLegacyRect rect{100, 50, 300, 450};   // top, left, bottom, right
    VWindow w = NewWindowFromLanguage(stack.Get(), rect, 8, 0, false, VString("Title"), VString("CloseIt"), false,
                                      true, geometry.Get(), VWindow(), kNewWindowOpt_ShowAndSelect);
    ASSERT_FALSE(w.IsNull());
    // The legacy rectangle is given by its edges and the content by origin and size: left 50 and
    // top 100 are the origin, 450 - 50 = 400 the width and 300 - 100 = 200 the height.
    EXPECT_EQ(w.GetContentRect(), (VRect{50, 100, 400, 200}));
    EXPECT_TRUE(w.GetData()->GetOptions() & kWindowOpt_CloseBox);   // a close method asks for a close box
    EXPECT_TRUE(w.IsVisible());
    // Showing and selecting also gives the new window the keyboard focus, with no separate call.
    EXPECT_EQ(GetKeyboardFocus8Z(), w);
    ASSERT_EQ(stack->GetEntries().size(), 1u);
    const St8ZWindowInfo& entry = stack->GetEntries().back();
    EXPECT_EQ(entry.fCloseMethod.ToStdString(), "CloseIt");
    EXPECT_TRUE(entry.fRememberGeometry);
    // The entry refers to the caller's own bag and not to a copy of it.
    EXPECT_EQ(entry.fGeometry.Get(), geometry.Get());

    // A window the screens made smaller than asked loses the geometry.
    V8ZLegacyRect huge{0, 0, 3000, 3000};
    VWindow big = NewWindowFromLanguage(stack.Get(), huge, 8, 0, false, VString(), VString(), true, true,
                                        geometry.Get(), VWindow(), kNewWindowOpt_ConstrainToScreens);
    ASSERT_FALSE(big.IsNull());
    EXPECT_LT(big.GetContentRect().width, 3000);
    EXPECT_EQ(stack->GetEntries().back().fGeometry.Get(), nullptr);
    // The level was passed as 0, so it was worked out from window type 8, which gives a document
    // window.
    EXPECT_EQ(GetWindowLevel(big), kWindowLevel_Document);
}

// The application toolbar checks itself once the toolbar window is open,
// and not for the refused second one nor for other windows.
TEST_F(StackTest, OnlyOneToolbarWindowMayBeOpenedByTheLanguage)
{
    struct Toolbar : V8ZToolbar {
        // Counts the calls so that the end of the test can tell one check from none or several.
        void CheckToolBar() override { ++fChecks; }
        int fChecks = 0;
    };
    auto* toolbar = new Toolbar;
    V8ZToolbar::Set(toolbar);
    V8ZLegacyRect rect{0, 0, 40, 1440};
    VWindow first = NewWindowFromLanguage(stack.Get(), rect, 35, kWindowLevel_Toolbar, false, VString(), VString(),
                                          false, false, nullptr, VWindow(), kNewWindowOpt_Toolbar);
    ASSERT_FALSE(first.IsNull());
    EXPECT_EQ(FindUserDefinedToolbarWindow(), first);
    // Empties the error context first, so that the code read below can only come from the second
    // opening.
    VErrorContext::Current().Clear();
    VWindow second = NewWindowFromLanguage(stack.Get(), rect, 35, kWindowLevel_Toolbar, false, VString(), VString(),
                                           false, false, nullptr, VWindow(), kNewWindowOpt_Toolbar);
    EXPECT_TRUE(second.IsNull());
    // A refusal shows in two ways: a null window and a language error left in the current error
    // context.
    EXPECT_EQ(VErrorContext::Current().GetLastErrorCode(), Make8ZLanguageError(-10613));
    VErrorContext::Current().Clear();
    // The refused window was not pushed; the one entry is the first toolbar window.
    EXPECT_EQ(stack->GetEntries().size(), 1u);
    V8ZLegacyRect other{100, 100, 200, 300};
    EXPECT_FALSE(NewWindowFromLanguage(stack.Get(), other, 8, 0, false, VString(), VString(), false, false, nullptr,
                                       VWindow(), 0)
                     .IsNull());
    // Three openings were tried, and only the first toolbar window led to a check.
    EXPECT_EQ(toolbar->fChecks, 1);
    // The toolbar is application-wide, so it is removed to keep this counting one from serving
    // later tests.
    V8ZToolbar::Set(nullptr);
}

}  // namespace
