// Application events: the legacy 20-byte event record (`Event8ZRecord`),
// the application event that carries it on the processes' event queues
// (`V8ZApplicationEvent`, a queue event of interpreter/processes/V8ZEventQueue.h),
// the current event of a process, the dispatcher that turns the window
// server's key, mouse and wheel events into application events of the
// process that owns the window, and the posting of application commands
// to a process or to the process that owns a window.
// Thread rule: main task and cooperative processes; the queues guard
// themselves, the current event belongs to its process.
#pragma once

#include <cstdint>

#include "interpreter/processes/V8ZEventQueue.h"
#include "interpreter/processes/V8ZTask.h"
#include "platform/gui/VEvent.h"
#include "platform/gui/VWindow.h"
#include "platform/core/VRefPtr.h"

namespace ovak {

#pragma pack(push, 2)
// Fixed layout (handed to internal dialogs, external areas and plug-ins):
// 20 bytes, 2-byte packing, native byte order. message and when are not
// naturally aligned: copy them out by value, never bind references to them.
struct Event8ZRecord {
    uint16_t what = 0;
    uint64_t message = 0;
    uint32_t when = 0;
    int16_t wherev = 0;   // for a command: with wherev, one int32 at offset 14
    int16_t whereh = 0;
    uint16_t modifiers = 0;
};
#pragma pack(pop)
static_assert(sizeof(Event8ZRecord) == 20, "the legacy event record is 20 bytes");

constexpr OsType kEventKind_Command = FourCC("8zcm");
constexpr uint16_t kWheelVerticalModifier = 0x200;

// An application event with its legacy record, the toolbox event it was
// built from and the command it carries. A new event has one reference.
class V8ZApplicationEvent : public V8ZEvent {
public:
    explicit V8ZApplicationEvent(uint32_t inKind);
    // The toolbox event must not be null (callers check it).
    explicit V8ZApplicationEvent(VEvent* inEvent);
    explicit V8ZApplicationEvent(const V8ZCommand& inCommand);
    explicit V8ZApplicationEvent(const Event8ZRecord& inRecord);
    ~V8ZApplicationEvent() override;

    // A focus notification for the window (what 38, message its number,
    // modifiers 1), owned by the caller.
    static V8ZApplicationEvent* CreateFocusEvent(const VWindow& inWindow);

    const Event8ZRecord& GetRecord() const { return fRecord; }
    VEvent* GetToolboxEvent() const { return fEvent.Get(); }
    const V8ZCommand* GetCommand() const { return fHasCommand ? &fCommand : nullptr; }
    bool IsExecuted() const { return fExecuted; }
    // Runs DoExecute once; true when the event acted by itself (later calls
    // answer true without acting).
    bool Execute();

protected:
    virtual bool DoExecute() { return false; }

private:
    V8ZApplicationEvent(VEvent* inEvent, const Event8ZRecord& inRecord);

    Event8ZRecord fRecord;
    VRefPtr<VEvent> fEvent;
    bool fExecuted = false;
    bool fHasCommand = false;
    V8ZCommand fCommand;
};

// The record of a queue event: the application event's own record, else a
// record from its what code and message.
Event8ZRecord GetEventRecord(const V8ZEvent* inEvent);

// The current event of the calling process (no new reference); null
// outside a process or when there is none.
V8ZEvent* GetCurrent8ZEvent();
void SetCurrent8ZEvent(V8ZEvent* inEvent);

class V8ZEventInstaller {
public:
    explicit V8ZEventInstaller(V8ZEvent* inEvent);
    ~V8ZEventInstaller();
    V8ZEventInstaller(const V8ZEventInstaller&) = delete;
    V8ZEventInstaller& operator=(const V8ZEventInstaller&) = delete;

private:
    VRefPtr<V8ZEvent> fPrevious;
};

// Posting to a process's queue (the queue takes its own reference). A
// negative or unknown process, or one without a queue, drops the event.
void ProcessPost8ZEvent(V8ZEvent* inEvent, int32_t inProcess);
void ProcessPostVEvent(VEvent* inEvent, int32_t inProcess);

// Application commands go to the process's command list (read by
// RetainNext8ZEvent). Process -1 chooses the target: an edit command
// ('CLER', 'COPY', 'CUT ', 'DUPL', 'PAST', 'REDO', 'SLAL', 'UNDO') the
// process owning the keyboard focus window (dropped without one); any
// other command the process owning the front document window, else the
// front process. False when the command was dropped.
bool Post8ZCommand(int32_t inProcess, const V8ZCommand& inCommand);
bool Post8ZCommandTargetingProcess(int32_t inProcess, OsType inCode, int16_t inShortParam, int32_t inIntParam,
                                   const VString& inText);
bool Post8ZCommandTargetingWindow(int32_t inWindowNumber, OsType inCode, int16_t inShortParam, int32_t inIntParam,
                                  const VString& inText);
bool IsEdit8ZCommand(OsType inCode);

// The application's receiver of window events.
class V8ZEventDispatcher : public IEventDispatcher {
public:
    bool DispatchKeyEvent(const VWindow& inWindow, VKeyEvent* inEvent) override;
    bool DispatchMouseEvent(const VWindow& inWindow, VMouseEvent* inEvent) override;
    bool DispatchWheelEvent(const VWindow& inWindow, VWheelEvent* inEvent) override;

    // The application's shortcut handling, offered every key and mouse event
    // first; true takes the event. Null: none.
    using ShortcutHandler = bool (*)(V8ZApplicationEvent*);
    static void SetShortcutHandler(ShortcutHandler inHandler);
};

// A nested event loop of the calling process.
class V8ZEventScope {
public:
    V8ZEventScope() = default;
    ~V8ZEventScope() = default;
    V8ZEventScope(const V8ZEventScope&) = delete;
    V8ZEventScope& operator=(const V8ZEventScope&) = delete;
    // Waits at most inIdleTicks for the next event that needs handling
    // (events that act by themselves are consumed), holds it and returns
    // it; null when the wait ended without one.
    V8ZEvent* WaitNext8ZEvent(int32_t inIdleTicks);
    V8ZEvent* GetEvent() const { return fEvent.Get(); }
    // How many events acted by themselves during the scope's waits.
    int32_t GetActedCount() const { return fActed; }

private:
    VRefPtr<V8ZEvent> fEvent;
    int32_t fActed = 0;
};

}  // namespace ovak
