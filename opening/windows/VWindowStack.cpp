// The window stacks of the language processes.
#include "opening/windows/VWindowStack.h"

#include <algorithm>

#include "interpreter/processes/V8ZWorker.h"
#include "opening/windows/V8ZWindows.h"
#include "platform/gui/VWindowServer.h"

namespace ovak {

// Keeps a process's windows in a vector whose back is the top, and pushes, pops and disposes of
// them from that end. Whether a window is free is asked of GetZFromWindow at each call, not
// stored. Worker messages queue on the top entry, which holds a reference to each until they are
// swapped out or the entry dies. SaveTopWindowFocusableState has to run before a push for the
// later pop to restore the flag.
St8ZWindowInfo::St8ZWindowInfo(const VWindow& inWindow, const VString& inCloseMethod, bool inRememberGeometry,
                               IRefCountable* inGeometry)
    : fWindow(inWindow), fCloseMethod(inCloseMethod), fGeometry(inGeometry), fRememberGeometry(inRememberGeometry)
{
}

// Pending messages stay behind because each entry releases what it holds: a pointer copied without
// its own Retain would be released twice.
St8ZWindowInfo::St8ZWindowInfo(const St8ZWindowInfo& inOther)
    : fWindow(inOther.fWindow), fCloseMethod(inOther.fCloseMethod), fGeometry(inOther.fGeometry),
      fSavedFocusable(inOther.fSavedFocusable), fRememberGeometry(inOther.fRememberGeometry)
{
}

St8ZWindowInfo& St8ZWindowInfo::operator=(const St8ZWindowInfo& inOther)
{
    // Without this test, assigning an entry to itself would release and clear its own pending
    // messages.
    if (this == &inOther)
        return *this;
    for (V8ZWorkerMessage* m : fPendingMessages)
        m->Release();
    fPendingMessages.clear();
    fWindow = inOther.fWindow;
    fCloseMethod = inOther.fCloseMethod;
    fGeometry = inOther.fGeometry;
    fSavedFocusable = inOther.fSavedFocusable;
    fRememberGeometry = inOther.fRememberGeometry;
    return *this;
}

St8ZWindowInfo::~St8ZWindowInfo()
{
    for (V8ZWorkerMessage* m : fPendingMessages)
        m->Release();
}

void VWindowStack::PushWindow(const VWindow& inWindow, const VString& inCloseMethod, bool inRememberGeometry,
                              IRefCountable* inGeometry)
{
    fEntries.emplace_back(inWindow, inCloseMethod, inRememberGeometry, inGeometry);
}

void VWindowStack::SetBaseWindow(const VWindow& inWindow, const VString& inCloseMethod, bool inRememberGeometry,
                                 IRefCountable* inGeometry)
{
    if (!fEntries.empty() || inWindow.IsNull())
        return;
    PushWindow(inWindow, inCloseMethod, inRememberGeometry, inGeometry);
    fNoBaseWindow = false;
}

void VWindowStack::SaveTopWindowFocusableState()
{
    if (!fEntries.empty())
        fEntries.back().fSavedFocusable = GetKeyboardFocusable8Z(fEntries.back().fWindow);
}

VWindow VWindowStack::PopTopFreeWindow()
{
    size_t needed = fNoBaseWindow ? 1 : 2;   // the base window is never popped
    if (fEntries.size() < needed)
        return VWindow();
    if (GetZFromWindow(fEntries.back().fWindow) != nullptr)
        return VWindow();   // a form still uses it
    VWindow popped = fEntries.back().fWindow;
    fEntries.pop_back();
    // The uncovered window gets back the flag saved before it was covered; an entry never saved
    // holds true and becomes focusable.
    if (!fEntries.empty())
        SetKeyboardFocusable8Z(fEntries.back().fWindow, fEntries.back().fSavedFocusable);
    return popped;
}

void VWindowStack::DisposeFreeWindows(int32_t inDepth, bool inCloseMessageDialog)
{
    // The dialog goes first, since a top window that still has a form stops the loop at once.
    if (inCloseMessageDialog)
        DisposeMessageDialog();
    auto n = int32_t(fEntries.size());
    // Runs down to inDepth - 1 entries: with 4 entries and inDepth 3 it pops at 4 and at 3,
    // leaving 2. A form on the top window, or reaching the base window, ends it sooner.
    while (n >= inDepth) {
        VWindow w = PopTopFreeWindow();
        if (w.IsNull())
            break;
        myDisposeWindow(w);
        --n;
    }
}

void VWindowStack::DisposeWindows()
{
    // Closing a window may run code that looks at the stack: take the list first.
    std::vector<St8ZWindowInfo> entries;
    entries.swap(fEntries);
    for (auto it = entries.rbegin(); it != entries.rend(); ++it)
        myDisposeWindow(it->fWindow);
}

void VWindowStack::DisposeMessageDialog()
{
    if (fEntries.empty())
        return;
    saisierec* z = GetZFromWindow(fEntries.back().fWindow);
    if (z != nullptr && GetWindowContextServices()->IsMessageDialog(z))
        GetWindowContextServices()->CloseMessageDialog(z);
}

saisierec* VWindowStack::GetTopZ() const
{
    for (auto it = fEntries.rbegin(); it != fEntries.rend(); ++it)
        if (saisierec* z = GetZFromWindow(it->fWindow))
            return z;
    return nullptr;
}

bool VWindowStack::FindWindow(const VWindow& inWindow) const
{
    return std::any_of(fEntries.begin(), fEntries.end(), [&](const St8ZWindowInfo& e) { return e.fWindow == inWindow; });
}

bool VWindowStack::IsDisordered() const
{
    // The first visible window of the server's list that is in the stack decides: if it is not the
    // top window, the stack is disordered, unless that window's level is floating.
    for (const VWindow& w : VWindowServer::Get().GetWindows()) {
        if (!w.IsVisible() || !FindWindow(w))
            continue;
        if (w == GetTopWindow())
            return false;
        return GetWindowLevel(w) != kWindowLevel_Floating;
    }
    return false;
}

void VWindowStack::PostTopWindowWorkerMessage(const VWindow& inWindow, V8ZWorkerMessage* inMessage)
{
    // A message for a window that is not on top, or that already has a form, is dropped without
    // being retained.
    if (fEntries.empty() || inMessage == nullptr || !(fEntries.back().fWindow == inWindow))
        return;
    if (GetZFromWindow(inWindow) != nullptr)
        return;
    inMessage->Retain();
    fEntries.back().fPendingMessages.push_back(inMessage);
}

void VWindowStack::SwapTopWindowWorkerMessages(std::vector<V8ZWorkerMessage*>& ioMessages)
{
    // The references move with the pointers, so the caller must release them; an empty stack
    // leaves the caller's vector untouched.
    if (!fEntries.empty())
        fEntries.back().fPendingMessages.swap(ioMessages);
}

VString VWindowStack::GetTopWindowCloseMethod() const
{
    return fEntries.empty() ? VString() : fEntries.back().fCloseMethod;
}

}  // namespace ovak
