// Application events: building the legacy record, the current event of a
// process, posting events and commands to the owning process, the window
// event dispatcher and the nested wait for the next event.
#include "opening/events/V8ZApplicationEvents.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "interpreter/processes/V8ZScheduler.h"
#include "opening/windows/V8ZWindows.h"
#include "platform/gui/VTickClock.h"

namespace ovak {

namespace {

// Drops the fraction toward zero, so 3.9 gives 3 and -3.9 gives -3, and holds large values at the
// 32-bit limits, because converting an out-of-range double to an integer is undefined in C++. NaN
// and both infinities give 0, not a limit.
int32_t TruncateToInt(double inValue)
{
    if (!std::isfinite(inValue))
        return 0;
    double t = std::trunc(inValue);
    if (t > 2147483647.0)
        return INT32_MAX;
    if (t < -2147483648.0)
        return INT32_MIN;
    return int32_t(t);
}

// Goes through the 32-bit value first and then clamps: 40000.7 becomes 40000 and ends as 32767,
// where a plain cast would wrap to a negative coordinate.
int16_t TruncateToShort(double inValue)
{
    int32_t v = TruncateToInt(inValue);
    return int16_t(std::clamp<int32_t>(v, INT16_MIN, INT16_MAX));
}

// Translates a key, wheel or mouse event into the legacy record. Null and other kinds of event
// return the default record. The time is the moment of translation, taken from the tick clock, not
// a time carried by the event.
Event8ZRecord RecordOfToolboxEvent(VEvent* inEvent)
{
    Event8ZRecord r;
    if (inEvent == nullptr)
        return r;
    if (auto* key = dynamic_cast<VKeyEvent*>(inEvent)) {
        r.what = inEvent->GetSubKind() == kEventSub_KeyDown ? kWhat_KeyDown : 4;
        r.message = GetKeyEventMacMessage(*key);
        r.when = VTickClock::GetTicks();
        r.modifiers = GetKeyEventMacModifiers(*key);
    } else if (auto* wheel = dynamic_cast<VWheelEvent*>(inEvent)) {
        r.what = kWhat_Wheel;
        // A record holds one delta. A vertical movement wins and is marked by the modifier; the
        // horizontal delta is used just when the vertical one is zero, and the missing marker
        // tells readers which axis it is.
        if (wheel->GetDeltaY() != 0) {
            // Widened through a signed 64-bit value, so a negative delta keeps its sign: -3 is
            // stored as 0xFFFFFFFFFFFFFFFD and reads back as -3 when cast to a signed type.
            r.message = uint64_t(int64_t(TruncateToInt(wheel->GetDeltaY())));
            r.modifiers = kWheelVerticalModifier;
        } else {
            r.message = uint64_t(int64_t(TruncateToInt(wheel->GetDeltaX())));
        }
        r.when = VTickClock::GetTicks();
        r.whereh = TruncateToShort(wheel->GetPosition().x);
        r.wherev = TruncateToShort(wheel->GetPosition().y);
    } else if (auto* mouse = dynamic_cast<VMouseEvent*>(inEvent)) {
        // Anything but a release is recorded as a press, which relies on DispatchMouseEvent having
        // turned moves away beforehand.
        r.what = inEvent->GetSubKind() == kEventSub_MouseUp ? kWhat_MouseUp : kWhat_MouseDown;
        r.when = VTickClock::GetTicks();
        r.modifiers = GetMouseEventMacModifiers(*mouse);
        r.whereh = TruncateToShort(mouse->GetPosition().x);
        r.wherev = TruncateToShort(mouse->GetPosition().y);
    }
    return r;
}

// Packs a command into the event record. The copy below addresses the two coordinates by byte
// offset 14, so a change to the field order or packing of Event8ZRecord must be matched here.
Event8ZRecord RecordOfCommand(const V8ZCommand& inCommand)
{
    Event8ZRecord r;
    r.what = kWhat_Command;
    r.message = inCommand.fCode;
    r.when = VTickClock::GetTicks();
    // The integer parameter is one 32-bit value over where.v and where.h.
    std::memcpy(reinterpret_cast<char*>(&r) + 14, &inCommand.fParam2, sizeof(int32_t));
    // Keeps the 16 bits of the short parameter: -1 is stored as 65535 and needs a cast back to a
    // signed short.
    r.modifiers = uint16_t(inCommand.fParam1);
    return r;
}

// The base queue event keeps the window number of focus notifications in
// its 32-bit message (the queue tests whether that window still exists).
int32_t QueueMessage(const Event8ZRecord& inRecord) { return int32_t(uint32_t(inRecord.message)); }

// Each thread has its own current event, and the counted pointer keeps that event alive while it
// is installed.
thread_local VRefPtr<V8ZEvent> tCurrentEvent;

V8ZEventDispatcher::ShortcutHandler sShortcutHandler = nullptr;

bool IsInProcess() { return GetCurrent8ZTask() != nullptr; }

// Passed to the queue by WaitNext8ZEvent as the test of whether a notification's window still
// exists. Without a window manager the answer is no.
bool FocusWindowExists(int32_t inNumber)
{
    V8ZWindowManager* m = V8ZWindowManager::GetApplicationManager();
    return m != nullptr && m->GetStateByID(inNumber) != nullptr;
}

// The common end of all command posting. False means the command was not posted: the number is
// negative, or no live process has it. Callers rely on this when they pass -1 for an unknown
// owner.
bool PostCommandToProcess(int32_t inProcess, const V8ZCommand& inCommand)
{
    if (inProcess < 0)
        return false;
    VRefPtr<V8ZTaskConcrete> process = AdoptRef(Get8ZTask(inProcess));   // Get8ZTask retains
    if (!process || !process->IsAlive())
        return false;
    // The command is posted as its key or click is dispatched: the events
    // the process has queued by then came before it.
    V8ZCommand command = inCommand;
    V8ZScheduler* s = V8ZScheduler::Get();
    // Stores the queue's count on the command before it is posted, since the process receives its
    // own copy. With three events counted so far the mark is 3, which places the command after
    // them.
    if (processinfo* record = s != nullptr ? s->GetRecord(inProcess) : nullptr)
        command.fEventMark = record->fEventQueue.GetQueuedCount();
    process->PostCommand(command);
    // Posting alone does not wake a process that waits on its event queue.
    if (s != nullptr)
        s->WakeUpFiberEventQueue(inProcess);
    return true;
}

// Trusts the recorded front process only while it is alive. Otherwise it searches the numbers from
// 1 upward and takes the first live one; -1 means there is none, and posting to it then fails.
int32_t FrontProcess()
{
    if (frontProcess > 0) {
        VRefPtr<V8ZTaskConcrete> p = AdoptRef(Get8ZTask(frontProcess));
        if (p && p->IsAlive())
            return frontProcess;
    }
    // Without a front process: the oldest live one.
    for (int32_t n = 1; n <= GetGreatest8ZTaskID(); ++n) {
        VRefPtr<V8ZTaskConcrete> p = AdoptRef(Get8ZTask(n));
        if (p && p->IsAlive())
            return n;
    }
    return -1;
}

}  // namespace

// ---------------------------------------------------------------------------
// Events

V8ZApplicationEvent::V8ZApplicationEvent(uint32_t inKind) : V8ZEvent(inKind, 0) {}

// Computes the record once and delegates to the constructor below, which can also be given a
// record prepared elsewhere.
V8ZApplicationEvent::V8ZApplicationEvent(VEvent* inEvent) : V8ZApplicationEvent(inEvent, RecordOfToolboxEvent(inEvent)) {}

// The base event gets narrowed copies, a 16-bit kind and the low 32 bits of the message, while
// fRecord keeps the full record. Code that needs a whole wheel delta or key message must read the
// record.
V8ZApplicationEvent::V8ZApplicationEvent(VEvent* inEvent, const Event8ZRecord& inRecord)
    : V8ZEvent(inEvent != nullptr ? inEvent->GetKind() : 0, int16_t(inRecord.what), QueueMessage(inRecord)),
      fRecord(inRecord), fEvent(inEvent)
{
    if (auto* key = dynamic_cast<VKeyEvent*>(inEvent))
        SetBlockingKey(key->IsBlocking());
}

// Keeps the command itself beside its record, because the record has no room for the text, the
// window number or the event mark.
V8ZApplicationEvent::V8ZApplicationEvent(const V8ZCommand& inCommand)
    : V8ZEvent(kEventKind_Command, kWhat_Command), fRecord(RecordOfCommand(inCommand)), fHasCommand(true),
      fCommand(inCommand)
{
}

V8ZApplicationEvent::V8ZApplicationEvent(const Event8ZRecord& inRecord)
    : V8ZEvent(0, int16_t(inRecord.what), QueueMessage(inRecord)), fRecord(inRecord)
{
}

V8ZApplicationEvent::~V8ZApplicationEvent() = default;

// The returned event carries the reference made by new, which the caller must adopt or release.
// The window number goes into the low 32 bits of the message, where the base event also finds it.
V8ZApplicationEvent* V8ZApplicationEvent::CreateFocusEvent(const VWindow& inWindow)
{
    Event8ZRecord r;
    r.what = kWhat_WindowEvent;
    r.message = uint64_t(uint32_t(Get8ZWindowID(inWindow)));
    r.modifiers = 1;
    return new V8ZApplicationEvent(r);
}

// Runs DoExecute once. Later calls answer true without repeating the action, so handing the same
// event round again cannot trigger it twice.
bool V8ZApplicationEvent::Execute()
{
    if (fExecuted)
        return true;
    bool acted = DoExecute();
    fExecuted = true;
    return acted;
}

// Works for any queue event. For one that is not an application event just the kind and message
// can be recovered; time, position and modifiers keep their defaults.
Event8ZRecord GetEventRecord(const V8ZEvent* inEvent)
{
    if (inEvent == nullptr)
        return {};
    if (auto* app = dynamic_cast<const V8ZApplicationEvent*>(inEvent))
        return app->GetRecord();
    Event8ZRecord r;
    r.what = uint16_t(inEvent->GetWhat());
    r.message = uint64_t(uint32_t(inEvent->GetMessage()));
    return r;
}

// ---------------------------------------------------------------------------
// Current event

V8ZEvent* GetCurrent8ZEvent() { return IsInProcess() ? tCurrentEvent.Get() : nullptr; }

// Has no effect outside a process, matching GetCurrent8ZEvent, which answers null there.
void SetCurrent8ZEvent(V8ZEvent* inEvent)
{
    if (!IsInProcess() || tCurrentEvent.Get() == inEvent)
        return;
    tCurrentEvent = inEvent;
}

// Installs an event for the lifetime of a scope. The former event is captured in the initializer,
// before the body replaces it, and the destructor puts it back, so nested installers unwind in the
// right order.
V8ZEventInstaller::V8ZEventInstaller(V8ZEvent* inEvent) : fPrevious(GetCurrent8ZEvent())
{
    SetCurrent8ZEvent(inEvent);
}

V8ZEventInstaller::~V8ZEventInstaller() { SetCurrent8ZEvent(fPrevious.Get()); }

// ---------------------------------------------------------------------------
// Posting

void ProcessPost8ZEvent(V8ZEvent* inEvent, int32_t inProcess)
{
    V8ZScheduler* s = V8ZScheduler::Get();
    if (inEvent == nullptr || inProcess < 0 || s == nullptr)
        return;
    processinfo* record = s->GetRecord(inProcess);
    if (record == nullptr)
        return;
    // The process is woken only when the queue accepted the event. The function returns nothing,
    // so a caller does not learn of an event that was not queued.
    if (addevent(&record->fEventQueue, inEvent))
        s->WakeUpFiberEventQueue(inProcess);
}

void ProcessPostVEvent(VEvent* inEvent, int32_t inProcess)
{
    if (inEvent == nullptr)
        return;
    auto event = AdoptRef(new V8ZApplicationEvent(inEvent));
    ProcessPost8ZEvent(event.Get(), inProcess);
}

// The codes are compared as whole four-character values, so "CUT " needs its trailing blank.
bool IsEdit8ZCommand(OsType inCode)
{
    static constexpr OsType kEditCommands[] = {FourCC("CLER"), FourCC("COPY"), FourCC("CUT "), FourCC("DUPL"),
                                               FourCC("PAST"), FourCC("REDO"), FourCC("SLAL"), FourCC("UNDO")};
    return std::find(std::begin(kEditCommands), std::end(kEditCommands), inCode) != std::end(kEditCommands);
}

bool Post8ZCommand(int32_t inProcess, const V8ZCommand& inCommand)
{
    V8ZCommand command = inCommand;
    // A given process receives the command without a target window. With -1 the target is worked
    // out from the windows, replacing any window number the caller had set.
    if (inProcess != -1) {
        command.fWindow = 0;
        return PostCommandToProcess(inProcess, command);
    }
    bool edit = IsEdit8ZCommand(command.fCode);
    // Edit commands go where the user is typing, other commands to the front document window. With
    // no window, COPY is refused, while a command outside the edit list goes on to the front
    // process.
    VWindow window = edit ? GetKeyboardFocus8Z() : GetFrontDocument8ZWindow();
    int32_t number = Get8ZWindowID(window);
    if (number != 0) {
        command.fWindow = number;
        V8ZWindowManager* m = V8ZWindowManager::GetApplicationManager();
        // The command goes to the process that owns the window, which need not be the front one.
        // Without a manager the -1 makes the posting fail.
        return PostCommandToProcess(m != nullptr ? m->GetProcess8ZID(number) : -1, command);
    }
    if (edit)
        return false;   // an edit command needs a focus window
    command.fWindow = 0;
    return PostCommandToProcess(FrontProcess(), command);
}

bool Post8ZCommandTargetingProcess(int32_t inProcess, OsType inCode, int16_t inShortParam, int32_t inIntParam,
                                   const VString& inText)
{
    V8ZCommand command;
    command.fCode = inCode;
    command.fParam1 = inShortParam;
    command.fParam2 = inIntParam;
    command.fText = inText;
    command.fWindow = 0;
    return PostCommandToProcess(inProcess, command);
}

// Takes the window number as given and leaves the owner to the window manager; a negative owner is
// refused by PostCommandToProcess.
bool Post8ZCommandTargetingWindow(int32_t inWindowNumber, OsType inCode, int16_t inShortParam, int32_t inIntParam,
                                  const VString& inText)
{
    V8ZWindowManager* m = V8ZWindowManager::GetApplicationManager();
    if (m == nullptr)
        return false;
    V8ZCommand command;
    command.fCode = inCode;
    command.fParam1 = inShortParam;
    command.fParam2 = inIntParam;
    command.fText = inText;
    command.fWindow = inWindowNumber;
    return PostCommandToProcess(m->GetProcess8ZID(inWindowNumber), command);
}

// ---------------------------------------------------------------------------
// Dispatch

void V8ZEventDispatcher::SetShortcutHandler(ShortcutHandler inHandler) { sShortcutHandler = inHandler; }

namespace {

bool PostToOwner(const VWindow& inWindow, VEvent* inEvent)
{
    auto event = AdoptRef(new V8ZApplicationEvent(inEvent));
    // The handler sees the event before any process does, and by answering true it consumes the
    // event, which is then not queued.
    if (sShortcutHandler != nullptr && sShortcutHandler(event.Get()))
        return true;
    int32_t priority = getpriorityevent();
    // A process holding event priority receives the event in place of the window's owner; -1 means
    // that none holds it.
    ProcessPost8ZEvent(event.Get(), priority != -1 ? priority : getprocessid(inWindow));
    return true;
}

}  // namespace

bool V8ZEventDispatcher::DispatchKeyEvent(const VWindow& inWindow, VKeyEvent* inEvent)
{
    if (inEvent == nullptr)
        return true;
    // While a window has captured the mouse, keys go to it as well, so that one window receives
    // both kinds of input.
    VWindow capture = GetCapture8ZMouse();
    return PostToOwner(capture.IsNull() ? inWindow : capture, inEvent);
}

bool V8ZEventDispatcher::DispatchMouseEvent(const VWindow& inWindow, VMouseEvent* inEvent)
{
    if (inEvent == nullptr)
        return true;
    // Moves make no event of a process (they are not clicks).
    if (inEvent->GetSubKind() == kEventSub_MouseMoved)
        return false;
    // A press in another window ends a capture before the event is posted. A release records its
    // time, also before posting, so the receiving process can already read it.
    if (inEvent->GetSubKind() == kEventSub_MouseDown)
        CloseCapture8ZMouseIfDifferent(inWindow);
    else if (inEvent->GetSubKind() == kEventSub_MouseUp)
        SetLastMouseUpTicksCount(inEvent->GetTicks());
    return PostToOwner(inWindow, inEvent);
}

bool V8ZEventDispatcher::DispatchWheelEvent(const VWindow& inWindow, VWheelEvent* inEvent)
{
    if (inEvent == nullptr)
        return false;
    // Wheel events skip both the shortcut handler and the priority process and go straight to the
    // owner of the window.
    ProcessPostVEvent(inEvent, getprocessid(inWindow));
    return true;
}

// ---------------------------------------------------------------------------
// Nested waits

V8ZEvent* V8ZEventScope::WaitNext8ZEvent(int32_t inIdleTicks)
{
    // Drops the event of the previous call, so a pointer returned earlier must not be used after
    // calling this again.
    fEvent = nullptr;
    V8ZScheduler* s = V8ZScheduler::Get();
    processinfo* record = s != nullptr ? s->GetCurrentProcess() : nullptr;
    if (record == nullptr)
        return nullptr;
    // Code that runs during the wait must not still see the event being handled before it.
    SetCurrent8ZEvent(nullptr);
    bool waited = false;
    for (;;) {
        // Get hands over a reference, which is adopted here. The window test lets the queue
        // discard focus notifications for windows closed since they were posted.
        VRefPtr<V8ZEvent> event = AdoptRef(record->fEventQueue.Get(true, nullptr, &FocusWindowExists));
        if (!event) {
            // At most one wait per call. An empty queue after it returns null, even if the wake-up
            // brought events that acted by themselves, so a null result does not prove that
            // nothing happened.
            if (waited)
                return nullptr;
            s->WaitForEvent(inIdleTicks);
            waited = true;
            continue;
        }
        // Installed before Execute, so that the action finds its own event as the current one.
        SetCurrent8ZEvent(event.Get());
        auto* app = dynamic_cast<V8ZApplicationEvent*>(event.Get());
        if (app != nullptr && app->Execute()) {
            // Counts the events handled inside the loop, which the caller would otherwise not see.
            ++fActed;
            continue;   // it acted by itself
        }
        // The scope keeps its own reference because the local one ends with this return; the
        // caller gets a plain pointer and must not release it.
        fEvent = event;
        return fEvent.Get();
    }
}

}  // namespace ovak
