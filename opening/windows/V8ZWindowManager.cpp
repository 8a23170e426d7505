// The application's window manager: registration and window numbers,
// dirty regions and update counters, keyboard focus, mouse capture and the
// focus notifications of the forms.
#include "opening/windows/V8ZWindowManager.h"

#include <algorithm>
#include <cassert>

#include "interpreter/processes/V8ZScheduler.h"
#include "interpreter/processes/V8ZTask.h"
#include "opening/events/V8ZApplicationEvents.h"

namespace ovak {

namespace {

IV8ZWindowContextServices sDefaultServices;
// Never null: SetWindowContextServices puts the defaults back in place of a null argument, so the
// calls through GetWindowContextServices need no test.
IV8ZWindowContextServices* sServices = &sDefaultServices;
V8ZWindowManager* sApplicationManager = nullptr;

constexpr int32_t kMaxSlots = 0x8000;   // bit 15 never set in a valid number

// Documents, floating and modal windows start out focusable; toolbars (2) and popups (7) do not
// until SetKeyboardFocusable8Z says so.
bool FocusableAtRegistration(WindowLevel inLevel)
{
    return inLevel == kWindowLevel_Document || inLevel == kWindowLevel_Floating || inLevel == kWindowLevel_Modal;
}

}  // namespace

IV8ZWindowContextServices* GetWindowContextServices() { return sServices; }

IV8ZWindowContextServices* SetWindowContextServices(IV8ZWindowContextServices* inServices)
{
    // The defaults are reported as null, so a caller can hand the returned value back later and
    // restore exactly what was installed before it. Ownership does not move: the installed object
    // must stay alive until it is replaced.
    IV8ZWindowContextServices* previous = sServices == &sDefaultServices ? nullptr : sServices;
    sServices = inServices != nullptr ? inServices : &sDefaultServices;
    return previous;
}

// ---------------------------------------------------------------------------
// Records

V8ZWindowState::V8ZWindowState(V8ZWindowManager* inManager, const VWindow& inWindow, int32_t inProcess,
                               WindowLevel inLevel, const VWindow& inParent, int16_t inGeneration)
    : fProcess(inProcess), fLevel(inLevel), fGeneration(inGeneration), fFocusable(FocusableAtRegistration(inLevel)),
      fParent(inParent), fManager(inManager), fWindow(inWindow)
{
}

V8ZWindowState::~V8ZWindowState() = default;

void V8ZWindowState::InvalRegion(const VRegion& inRegion)
{
    if (!inRegion.Overlaps(fWindow.GetLocalContentRect()))
        return;
    // The whole region goes in, not only its part inside the content.
    fDirtyRegion.Add(inRegion);
    // The region is stored before the manager is told. The manager lists a window once, so
    // repeated invalidations make its region grow without adding entries.
    if (fManager != nullptr)
        fManager->WindowGotDirtyRegion(this);
}

void V8ZWindowState::ClearDirtyRegion()
{
    fDirtyRegion.Clear();
    if (fManager != nullptr)
        fManager->WindowLostDirtyRegion(this);
}

void V8ZWindowState::SetSizeConstraints(VValueBag* inConstraints) { fSizeConstraints = inConstraints; }

// Switches a window of kind A to kind B and back. The first call stores A in fSavedKind; the
// restoring call tests that saved value, not the current kind, and does not look at inKindB. A
// window that was not of kind A is left alone both ways.
void V8ZWindowState::SwapKinds(OsType inKindA, OsType inKindB, bool inRestore)
{
    if (!inRestore && fKind == inKindA) {
        fSavedKind = inKindA;
        fKind = inKindB;
    } else if (inRestore && fSavedKind == inKindA) {
        fKind = inKindA;
        fSavedKind = 0;
    }
}

void V8ZWindowState::UpdateActivityToken()
{
    if (fContext == nullptr || fWindow.IsNull()) {
        fActivityToken.reset();
        return;
    }
    // The text is built once, when the first context arrives, and kept until a call finds no
    // context or a null window.
    if (!fActivityToken) {
        VString text("Form: ");
        text.AppendString(GetWindowContextServices()->GetDecoratedFormName(fContext));
        fActivityToken = text;
    }
}

// ---------------------------------------------------------------------------
// Manager

V8ZWindowManager::V8ZWindowManager() = default;

V8ZWindowManager::~V8ZWindowManager()
{
    // The window server must let go of this listener before the records die, otherwise its next
    // notification would reach a destroyed manager.
    if (sApplicationManager == this)
        SetApplicationManager(nullptr);
    for (V8ZWindowState* s : fSlots)
        delete s;
}

V8ZWindowManager* V8ZWindowManager::GetApplicationManager() { return sApplicationManager; }

void V8ZWindowManager::SetApplicationManager(V8ZWindowManager* inManager)
{
    VWindowServer& server = VWindowServer::Get();
    // The listener is removed only when it is the outgoing manager, so one that somebody else has
    // installed since then stays in place.
    if (sApplicationManager != nullptr && server.GetListener() == sApplicationManager)
        server.SetListener(nullptr);
    sApplicationManager = inManager;
    if (inManager != nullptr)
        server.SetListener(inManager);
}

// Registers a window, or updates its record when it already has one. The result is null only with
// outError set: for the null window, or when all 0x8000 slots are taken.
V8ZWindowState* V8ZWindowManager::AddState(VError& outError, const VWindow& inWindow, int32_t inProcess,
                                           WindowLevel inLevel, const VWindow& inParent)
{
    outError = VE_OK;
    if (inWindow.IsNull()) {
        outError = kWindowManagerError_NullWindow;
        return nullptr;
    }
    WindowLevel level = inLevel == 0 ? kWindowLevel_Document : inLevel;
    // Registering again keeps the slot and generation, so the window number already given out
    // still holds. Only process and level change; the parent and the focusable flag keep their
    // first values.
    if (V8ZWindowState* existing = FindState(inWindow)) {
        existing->fProcess = inProcess;
        existing->fLevel = level;
        ++fStamp;
        return existing;
    }
    // Slots emptied by RemoveState are reused before the table grows, so the size limit matters
    // only when none is free.
    auto freeSlot = std::find(fSlots.begin(), fSlots.end(), nullptr);
    if (freeSlot == fSlots.end() && fSlots.size() >= size_t(kMaxSlots)) {
        outError = VE_MEMORY_FULL;
        return nullptr;
    }
    // Generation 0 would make the number of slot 0 read as "no window".
    ++fLastGeneration;
    if (fLastGeneration == 0)
        ++fLastGeneration;
    // A fresh generation tells this record from earlier ones in the same slot: if slot 2 held
    // generation 3 and is refilled with generation 7, its number goes from 0x00030002 to
    // 0x00070002.
    auto* state = new V8ZWindowState(this, inWindow, inProcess, level, inParent, fLastGeneration);
    if (freeSlot != fSlots.end())
        *freeSlot = state;
    else
        fSlots.push_back(state);
    ++fStamp;
    return state;
}

void V8ZWindowManager::RemoveState(V8ZWindowState* inState)
{
    auto it = std::find(fSlots.begin(), fSlots.end(), inState);
    // The null test matters even when the search succeeds: a null argument would match the first
    // empty slot.
    if (inState == nullptr || it == fSlots.end())
        return;
    // The dirty list holds plain pointers, so the record has to leave it before being deleted. The
    // slot is then set to null, not erased, because erasing would shift later records and change
    // their window numbers.
    WindowLostDirtyRegion(inState);
    *it = nullptr;
    delete inState;
    ++fStamp;
}

V8ZWindowState* V8ZWindowManager::FindState(const VWindow& inWindow) const
{
    if (inWindow.IsNull())
        return nullptr;
    for (V8ZWindowState* s : fSlots)
        if (s != nullptr && s->fWindow == inWindow)
            return s;
    return nullptr;
}

// With inCreate, an unknown window gets a document-level record without a parent, owned by the
// process that happens to be calling. The result can still be null, for the null window or a full
// table.
V8ZWindowState* V8ZWindowManager::FindState(const VWindow& inWindow, bool inCreate)
{
    V8ZWindowState* state = FindState(inWindow);
    if (state != nullptr || !inCreate || inWindow.IsNull())
        return state;
    VError error = VE_OK;
    return AddState(error, inWindow, theprocessid, kWindowLevel_Document, VWindow());
}

int32_t V8ZWindowManager::Get8ZWindowID(const V8ZWindowState* inState) const
{
    if (inState == nullptr)
        return 0;
    auto it = std::find(fSlots.begin(), fSlots.end(), inState);
    if (it == fSlots.end())
        return 0;
    auto slot = uint32_t(it - fSlots.begin());
    // Generation in the high half, slot in the low half: generation 3 in slot 2 gives 0x00030002,
    // or 196610. Generations past 0x7FFF make the number negative, so callers must not take a
    // negative number as invalid.
    return int32_t((uint32_t(uint16_t(inState->fGeneration)) << 16) | slot);
}

int32_t V8ZWindowManager::Get8ZWindowID(const VWindow& inWindow) const { return Get8ZWindowID(FindState(inWindow)); }

V8ZWindowState* V8ZWindowManager::GetStateByID(int32_t inNumber) const
{
    // Slots stay below 0x8000, so a number with bit 15 set cannot come from Get8ZWindowID.
    if (inNumber == 0 || (inNumber & 0x8000) != 0)
        return nullptr;
    size_t slot = size_t(inNumber & 0xFFFF);
    if (slot >= fSlots.size() || fSlots[slot] == nullptr)
        return nullptr;
    V8ZWindowState* state = fSlots[slot];
    // Rejects the number of a closed window whose slot has been taken over. Both sides are
    // compared as 16 unsigned bits, so negative generations match too.
    if (uint16_t(state->fGeneration) != uint16_t(uint32_t(inNumber) >> 16))
        return nullptr;
    return state;
}

VWindow V8ZWindowManager::Find8ZWindowByID(int32_t inNumber) const
{
    V8ZWindowState* state = GetStateByID(inNumber);
    return state != nullptr ? state->fWindow : VWindow();
}

int32_t V8ZWindowManager::GetProcess8ZID(int32_t inNumber) const
{
    V8ZWindowState* state = GetStateByID(inNumber);
    return state != nullptr ? GetProcess8ZID(state->fWindow) : -1;
}

int32_t V8ZWindowManager::GetProcess8ZID(const VWindow& inWindow) const
{
    V8ZScheduler* scheduler = V8ZScheduler::Get();
    V8ZWindowState* state = FindState(inWindow);
    if (state == nullptr || scheduler == nullptr || state->fProcess < 0)
        return -1;
    // The stored process may have ended while its window remains; -1 is then returned in place of
    // a process number that the scheduler no longer knows.
    if (scheduler->GetRecord(state->fProcess) == nullptr)
        return -1;
    return state->fProcess;
}

void V8ZWindowManager::SetProcess8ZID(const VWindow& inWindow, int32_t inProcess)
{
    if (inWindow.IsNull())
        return;
    // Changing the owner raises the modification stamp, as adding and removing records do, so that
    // holders of a stamp can notice it.
    if (V8ZWindowState* state = FindState(inWindow)) {
        state->fProcess = inProcess;
        ++fStamp;
        return;
    }
    VError error = VE_OK;
    (void)AddState(error, inWindow, inProcess, kWindowLevel_Document, VWindow());
}

WindowLevel V8ZWindowManager::GetWindowLevel(const VWindow& inWindow) const
{
    V8ZWindowState* state = FindState(inWindow);
    return state != nullptr ? state->fLevel : kWindowLevel_None;
}

// The windows come in slot order, which says nothing about which one is in front. Earlier contents
// of the vector are dropped.
void V8ZWindowManager::Find8ZWindowsByLevel(WindowLevel inLevel, std::vector<VWindow>& outWindows) const
{
    outWindows.clear();
    for (V8ZWindowState* s : fSlots)
        if (s != nullptr && s->fLevel == inLevel)
            outWindows.push_back(s->fWindow);
}

// Start with ioIndex at 0 and pass it back unchanged. It is left one past the record returned:
// with slots A, empty, B the calls give A (index 1), B (index 3), then null. Since slots do not
// shift, records may be removed between calls.
V8ZWindowState* V8ZWindowManager::GetNextState(int32_t& ioIndex) const
{
    if (ioIndex < 0)
        return nullptr;
    while (size_t(ioIndex) < fSlots.size()) {
        V8ZWindowState* s = fSlots[size_t(ioIndex)];
        ++ioIndex;
        if (s != nullptr && !s->fWindow.IsNull())
            return s;
    }
    return nullptr;
}

VWindow V8ZWindowManager::GetSheetWindowParent(const VWindow& inWindow) const
{
    V8ZWindowState* state = FindState(inWindow);
    return state != nullptr ? state->fParent : VWindow();
}

// Returns the context that was attached before. Null means either that there was none or that the
// window is not registered, in which case nothing is stored.
saisierec* V8ZWindowManager::AssociateZwithWindow(saisierec* inContext, const VWindow& inWindow)
{
    V8ZWindowState* state = FindState(inWindow);
    if (state == nullptr)
        return nullptr;
    saisierec* previous = state->fContext;
    state->fContext = inContext;
    state->UpdateActivityToken();
    return previous;
}

saisierec* V8ZWindowManager::GetZFromWindow(const VWindow& inWindow) const
{
    V8ZWindowState* state = FindState(inWindow);
    return state != nullptr ? state->fContext : nullptr;
}

bool V8ZWindowManager::IsMenuHandler(const VWindow& inWindow) const
{
    V8ZWindowState* state = FindState(inWindow);
    // Toolbars, floating windows and popups are refused whatever their context says; for the other
    // levels the context decides.
    if (state == nullptr || state->fLevel == kWindowLevel_Toolbar || state->fLevel == kWindowLevel_Floating ||
        state->fLevel == kWindowLevel_Popup || state->fContext == nullptr)
        return false;
    return GetWindowContextServices()->IsMenuHandler(state->fContext);
}

// Only records the wish, creating a record if needed; the window itself is not hidden or shown
// here.
void V8ZWindowManager::SetWindowHidden(const VWindow& inWindow, bool inHidden)
{
    if (V8ZWindowState* state = FindState(inWindow, true))
        state->fMustStayHidden = inHidden;
}

bool V8ZWindowManager::WindowMustStayHidden(const VWindow& inWindow) const
{
    V8ZWindowState* state = FindState(inWindow);
    return state != nullptr && state->fMustStayHidden;
}

// ---------------------------------------------------------------------------
// Updates

void V8ZWindowManager::SetUpdateEventsEnabled(const VWindow& inWindow, bool inEnable)
{
    V8ZWindowState* state = FindState(inWindow);
    if (state == nullptr)
        return;
    if (inEnable) {
        // Calls nest: after two disabling calls, two enabling ones are needed before the counter
        // is back at 0 and the window can be updated.
        --state->fUpdateDisableCounter;
        return;
    }
    // The window server is asked only on the step from 0 to 1; deeper levels just count.
    if (state->fUpdateDisableCounter == 0)
        VWindowServer::Get().DisableScreenUpdatesUntilFlush(inWindow);
    ++state->fUpdateDisableCounter;
}

bool V8ZWindowManager::IsUpdateEventsEnabled(const VWindow& inWindow) const
{
    V8ZWindowState* state = FindState(inWindow);
    // A window without a record has no counters that could hold it back.
    if (state == nullptr)
        return true;
    // The scheduler's direct-update test has nothing to refuse here: its
    // only state, the global switch, stays on while windows are updated.
    return state->fUpdateDisableCounter == 0 && state->fDrawingCounter == 0;
}

// Sets or shifts the counter and returns its old value, so a caller can put it back. From 2, a
// relative 1 gives 3 and returns 2; an absolute 2 then restores it. Unlike SetUpdateEventsEnabled,
// this does not call the window server.
int32_t V8ZWindowManager::SetUpdateEventsEnabledCounter(const VWindow& inWindow, int32_t inValue, bool inRelative)
{
    V8ZWindowState* state = FindState(inWindow);
    if (state == nullptr)
        return 0;
    int32_t previous = state->fUpdateDisableCounter;
    state->fUpdateDisableCounter = inRelative ? previous + inValue : inValue;
    return previous;
}

void V8ZWindowManager::WindowGotDirtyRegion(V8ZWindowState* inState)
{
    // A window already listed keeps its place, so the front of the list is the one that has been
    // dirty longest.
    if (inState != nullptr && std::find(fDirtyList.begin(), fDirtyList.end(), inState) == fDirtyList.end())
        fDirtyList.push_back(inState);
}

void V8ZWindowManager::WindowLostDirtyRegion(V8ZWindowState* inState)
{
    fDirtyList.erase(std::remove(fDirtyList.begin(), fDirtyList.end(), inState), fDirtyList.end());
}

V8ZWindowState* V8ZWindowManager::GetFirstDirtyWindowState() const
{
    return fDirtyList.empty() ? nullptr : fDirtyList.front();
}

V8ZWindowState* V8ZWindowManager::GetFirstDirtyWindowStateEligibleForUpdate(int32_t inProcess) const
{
    // Windows with updates disabled or a drawing under way are passed over but stay listed, so
    // their turn comes once the counters return to 0.
    for (V8ZWindowState* s : fDirtyList)
        if (s->fProcess == inProcess && s->fUpdateDisableCounter == 0 && s->fDrawingCounter == 0)
            return s;
    return nullptr;
}

// ---------------------------------------------------------------------------
// Keyboard focus

void V8ZWindowManager::SetKeyboardFocusable8Z(const VWindow& inWindow, bool inFocusable)
{
    V8ZWindowState* state = FindState(inWindow, true);
    if (state == nullptr)
        return;
    bool wasFocus = state->fHasFocus;
    // The flag must change before the check, because GetKeyboardFocus8Z ignores windows that are
    // not focusable.
    state->fFocusable = inFocusable;
    if (!inFocusable && wasFocus)
        CheckKeyboardFocus8Z(true);
}

bool V8ZWindowManager::GetKeyboardFocusable8Z(const VWindow& inWindow) const
{
    V8ZWindowState* state = FindState(inWindow);
    return state != nullptr && state->fFocusable;
}

VWindow V8ZWindowManager::GetKeyboardFocus8Z() const
{
    // A capture window stands in for the focus holder, whatever the records say.
    if (!fCapture.IsNull())
        return fCapture;
    for (V8ZWindowState* s : fSlots)
        if (s != nullptr && s->fHasFocus && s->fFocusable && s->fWindow.IsVisible())
            return s->fWindow;
    return VWindow();
}

bool V8ZWindowManager::HasKeyboardFocus8Z(const VWindow& inWindow) const
{
    if (!fCapture.IsNull())
        return fCapture == inWindow;
    V8ZWindowState* state = FindState(inWindow);
    // Reads the flag alone, so a hidden holder still answers true here while GetKeyboardFocus8Z
    // passes it over.
    return state != nullptr && state->fHasFocus;
}

bool V8ZWindowManager::GetSystemFocus8Z(VWindow* outWindow) const
{
    VWindow key = VWindowServer::Get().GetKeyWindow();
    // A key window that is not visible counts as no system focus.
    if (!key.IsVisible())
        key = VWindow();
    if (outWindow != nullptr)
        *outWindow = key;
    return !key.IsNull();
}

bool V8ZWindowManager::CanTakeKeyboardFocus(const VWindow& inWindow) const
{
    if (inWindow.IsNull())
        return false;
    if (!fCapture.IsNull())
        return fCapture == inWindow;
    if (!inWindow.IsVisible())
        return false;
    V8ZWindowState* state = FindState(inWindow);
    // A visible window the manager does not know has no level or flag to compare, so it is
    // allowed.
    if (state == nullptr)
        return true;
    // The present holder is refused as well, so SetKeyboardFocus8Z returns false for a window that
    // already has the focus.
    if (!state->fFocusable || state->fHasFocus)
        return false;
    // Walk from the front-most registered visible window back to this one:
    // a visible, focusable window of a lower level in front keeps the focus.
    for (const VWindow& w : VWindowServer::Get().GetWindows()) {
        if (w == inWindow)
            break;
        V8ZWindowState* front = FindState(w);
        // For example, a focusable document (1) in front of a modal window (4) blocks it, while a
        // floating window (3) in front of a document does not.
        if (w.IsVisible() && front != nullptr && front->fFocusable && front->fLevel < state->fLevel)
            return false;
    }
    return true;
}

void V8ZWindowManager::_MakeKey(const VWindow& inWindow)
{
    // While the depth is above 0, CheckKeyboardFocus8Z returns at once, so a check set off by the
    // key change cannot start another one. A counter, not a flag, lets such changes nest.
    ++fFocusChangeDepth;
    VWindowServer::Get().MakeKey(inWindow);
    --fFocusChangeDepth;
}

bool V8ZWindowManager::SetKeyboardFocus8Z(const VWindow& inWindow, bool inImmediate)
{
    if (!CanTakeKeyboardFocus(inWindow))
        return false;
    // The capture window becomes key without moving fHasFocus, and no form is notified.
    if (IsMouseCaptureWindow(inWindow)) {
        _MakeKey(inWindow);
        return true;
    }
    // The records change before the platform does. If the server then reports the key change,
    // WindowDidTakeSystemFocus and WindowDidLoseSystemFocus find the flags already right and send
    // nothing twice.
    _NotifyLosingFocus8Z(inImmediate);
    _NotifyGettingFocus8Z(inWindow, inImmediate);
    _MakeKey(inWindow);
    return true;
}

// Brings the application focus and the platform's key window together. When they differ, a visible
// key window wins; without one, the focus holder is made key. When neither exists, the first
// window that accepts the focus gets it.
void V8ZWindowManager::CheckKeyboardFocus8Z(bool inRestricted)
{
    if (fFocusChangeDepth != 0)
        return;
    VWindow focus = GetKeyboardFocus8Z();
    VWindow system;
    (void)GetSystemFocus8Z(&system);
    if (!(focus == system)) {
        if (!system.IsNull()) {
            _NotifyLosingFocus8Z(false);
            _NotifyGettingFocus8Z(system, false);
        } else if (!focus.IsNull()) {
            _MakeKey(focus);
        }
        return;
    }
    if (!focus.IsNull())
        return;
    // The list may change while windows take the focus: walk a copy.
    std::vector<VWindow> windows = VWindowServer::Get().GetWindows();
    for (const VWindow& w : windows) {
        if (inRestricted) {
            V8ZWindowState* s = FindState(w);
            // The restricted search leaves out unregistered windows and levels such as toolbar and
            // floating.
            if (s == nullptr || (s->fLevel != kWindowLevel_Document && s->fLevel != kWindowLevel_Modal))
                continue;
        }
        if (SetKeyboardFocus8Z(w, false))
            break;
    }
}

void V8ZWindowManager::_NotifyLosingFocus8Z(bool inImmediate)
{
    for (V8ZWindowState* s : fSlots) {
        if (s == nullptr || !s->fHasFocus)
            continue;
        s->fHasFocus = false;
        if (s->fFocusGained) {
            // The gain was not handled yet: the two notifications cancel out.
            s->fFocusGained = false;
            s->fFocusLost = false;
        } else if (!s->fFocusLost) {
            // The event carries only the window; whether the focus came or went is read from
            // fFocusLost and fFocusGained. The flag is therefore raised before the event is sent,
            // and not sent again while it is still up.
            s->fFocusLost = true;
            _SendFocusEvent(s, inImmediate);
        }
        return;   // only the first holder
    }
}

void V8ZWindowManager::_NotifyGettingFocus8Z(const VWindow& inWindow, bool inImmediate)
{
    V8ZWindowState* s = FindState(inWindow);
    if (s == nullptr)
        return;
    s->fHasFocus = true;
    // A loss not yet handled is cancelled by the return of the focus: both flags go down and no
    // second event is sent.
    if (s->fFocusLost) {
        s->fFocusLost = false;
        s->fFocusGained = false;
    } else if (!s->fFocusGained) {
        s->fFocusGained = true;
        _SendFocusEvent(s, inImmediate);
    }
}

void V8ZWindowManager::_SendFocusEvent(V8ZWindowState* inState, bool inImmediate)
{
    auto event = AdoptRef(V8ZApplicationEvent::CreateFocusEvent(inState->fWindow));
    // Immediate handling applies only to windows of the calling process, and without a context the
    // event is dropped. Other windows get it posted to their own process, which must handle it
    // itself.
    if (inImmediate && inState->fProcess == theprocessid) {
        if (inState->fContext != nullptr)
            GetWindowContextServices()->HandleFocusEvent(inState->fContext, event.Get());
        return;
    }
    ProcessPost8ZEvent(event.Get(), inState->fProcess);
}

void V8ZWindowManager::WindowDidTakeSystemFocus(const VWindow& inWindow)
{
    V8ZWindowState* s = FindState(inWindow);
    // A window that is not focusable may become key without taking the application focus, which
    // stays with its holder.
    if (s == nullptr || !s->fFocusable || s->fHasFocus)
        return;
    _NotifyLosingFocus8Z(false);
    _NotifyGettingFocus8Z(inWindow, false);
}

void V8ZWindowManager::WindowDidLoseSystemFocus(const VWindow& inWindow)
{
    V8ZWindowState* s = FindState(inWindow);
    if (s == nullptr || !s->fHasFocus)
        return;
    _NotifyLosingFocus8Z(false);
}

void V8ZWindowManager::WindowDidSystemActivate(const VWindow& inWindow)
{
    V8ZWindowState* s = FindState(inWindow);
    if (s == nullptr)
        return;
    // Works like the focus pair: an activation cancels a deactivation still pending, and otherwise
    // sends one event while fActivated stays up.
    if (s->fDeactivated) {
        s->fDeactivated = false;
    } else if (!s->fActivated) {
        s->fActivated = true;
        _SendFocusEvent(s, false);
    }
}

void V8ZWindowManager::WindowDidSystemDeactivate(const VWindow& inWindow)
{
    V8ZWindowState* s = FindState(inWindow);
    if (s == nullptr)
        return;
    if (s->fActivated) {
        s->fActivated = false;
    } else if (!s->fDeactivated) {
        s->fDeactivated = true;
        _SendFocusEvent(s, false);
    }
}

bool V8ZWindowManager::WantsMouseUp(const VWindow& inWindow, uint32_t inTicks)
{
    if (!fCapture.IsNull() && !(fCapture == inWindow))
        return false;
    // A request older than the last release is refused, since that release has already happened:
    // with the last one at tick 500, a request from tick 480 fails. The button must also still be
    // down.
    if (inTicks < fLastMouseUpTicks || !VWindowServer::Get().IsMouseButtonDown())
        return false;
    // One window is remembered at a time; a later request replaces it.
    fMouseUpWindow = inWindow;
    return true;
}

void V8ZWindowManager::WindowWillClose(const VWindow& inWindow)
{
    V8ZWindowState* state = FindState(inWindow);
    if (state == nullptr)
        return;
    // The capture and the mouse-up request end with their window.
    if (fCapture == inWindow)
        fCapture = VWindow();
    if (fMouseUpWindow == inWindow)
        fMouseUpWindow = VWindow();
    // Deletes the record, so pointers to it are invalid from here on and the window's number no
    // longer finds anything.
    RemoveState(state);
}

// ---------------------------------------------------------------------------

V8ZWindowState* Get8ZWindowState(const VWindow& inWindow)
{
    V8ZWindowManager* m = V8ZWindowManager::GetApplicationManager();
    return m != nullptr ? m->FindState(inWindow) : nullptr;
}

V8ZWindowStateIterator::V8ZWindowStateIterator(const V8ZWindowManager* inManager) : fManager(inManager)
{
    // The iterator already stands on the first record after construction, so a loop reads GetState
    // before it calls GetNextState.
    GetNextState();
}

V8ZWindowState* V8ZWindowStateIterator::GetNextState()
{
    // The index is kept apart from the record pointer, so the walk can go on after the current
    // record is removed; GetState must not be used again until then.
    fState = fManager != nullptr ? fManager->GetNextState(fIndex) : nullptr;
    return fState;
}

}  // namespace ovak
