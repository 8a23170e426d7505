// The seam between the statement loop and the debugger above it: a
// database's debugger, installed on its language root, makes one debug
// context for each cooperative process context; the loop tells that context
// when a run starts and ends and, while its check word or the run's armed
// flag is set, hands it every statement before it runs. Without a debug
// context, or with nothing armed, a statement costs no call.
// Thread rule: a debug context belongs to its process's task; the check
// word is atomic because the design windows change the catch list from
// other tasks.
#pragma once

#include <atomic>
#include <cstdint>

struct cctLink;
class VDBLanguageContext_interpreted;
namespace ovak {
class V8ZTaskConcrete;
}

class IInterpDebugContext {
public:
    virtual ~IInterpDebugContext() = default;
    // A run of interpreted code of the process starts (the frame of its
    // code is pushed) or ends; the debugger registers the run for its
    // break stamps and may arm it.
    virtual void EnterCode(cctLink& ioLink) = 0;
    virtual void LeaveCode(cctLink& ioLink) = 0;
    // Before the statement at the link's current line, or at line count + 1
    // (the end position, ioStamp the link's end stamp): the break and catch
    // decision, then the stop. The stop may move the current line, raise
    // an error or abort the context.
    virtual void CheckStatement(cctLink& ioLink, int16_t& ioStamp) = 0;
    // The trace command (reason 1) and its opposite.
    virtual void Trace(int32_t inReason) = 0;
    virtual void NoTrace() = 0;
    // Whether the database allows debugging the code of the newest frame.
    virtual bool CanTrace() const { return true; }
    // The process whose context this is (null for a context outside a
    // process): its request word mirrors the check word.
    void SetProcess(ovak::V8ZTaskConcrete* inProcess);
    // Sets the check word: non-zero, every statement of every run of the
    // process goes to CheckStatement (tracing on, catches to test, or a run
    // with break stamps or a step under way).
    void SetCheckWord(bool inOn);
    std::atomic<int32_t> fCheckWord{0};
    // The debugger's count of break points and catches (a word that stays
    // zero for a context without a debugger), kept as its lists change.
    void SetStopWord(const std::atomic<uint32_t>* inWord) { fStopWord = inWord != nullptr ? inWord : &kNoStops; }
    // Whether nothing of the debugger can stop the process now: no
    // statement to check (no trace, step, catch or armed run) and no break
    // point or catch anywhere. A call whose lines are computed before its
    // frame is pushed is then unseen by the debugger: it could stop in none
    // of them. A break point added meanwhile sets the word before the next
    // call.
    [[gnu::always_inline]] bool IsIdle() const
    {
        return (uint32_t(fCheckWord.load(std::memory_order_relaxed)) | fStopWord->load(std::memory_order_relaxed)) == 0;
    }
    // While not 0, runs are neither registered nor checked (code called by
    // the debugger itself).
    int32_t fSuspension = 0;

private:
    static constexpr std::atomic<uint32_t> kNoStops{0};
    const std::atomic<uint32_t>* fStopWord = &kNoStops;
    ovak::V8ZTaskConcrete* fProcess = nullptr;
};

// The debugger of one database, owned by its language root.
class IInterpDebugger {
public:
    virtual ~IInterpDebugger() = default;
    // A new debug context for a process context of the root (owned by it).
    virtual IInterpDebugContext* CreateDebugContext(VDBLanguageContext_interpreted* inContext) = 0;
};

// Whether the system may interact with the desktop, which debug contexts
// need: false as shipped headless, so no process ever stops there. The
// application sets it when it runs with windows; tests set it to debug.
void SetDesktopInteractionAllowed(bool inAllowed);
bool IsDesktopInteractionAllowed();
