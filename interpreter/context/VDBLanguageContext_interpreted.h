// The interpreted language context of one process in one database: its
// process variables, its call stack of interpreted method runs (each frame
// with its local variables), its error state and error-catching method,
// and the entry points that run project methods and commands. It is also
// the variable store that data sources and command parameters reach
// through VDBLanguageServices.
// Thread rule: a context belongs to its process's task.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <typeinfo>
#include <vector>

#include "values/context/VCalcBlock.h"
#include "values/context/VDBLanguageContext.h"
#include "values/context/VDBLanguageServices.h"
#include "interpreter/context/detail/V8ZTokenStringMap.h"
#include "interpreter/context/VVariableTable.h"
#include "platform/core/VEnvironmentVariables.h"
#include "platform/core/VError.h"
#include "platform/core/VString.h"
#include "platform/core/VRefPtr.h"
#include "values/calling/Runtime8zLink.h"

class IInterpDebugContext;
class VDBLanguageContext_compiled;
class VDBLanguageRoot;
class VDBLanguageRoot_compiled;
class VDebugLogger;
class VDebugLoggerInfo;
class V8ZTokens;
class VMethodForm;
class VLineCode;
struct cctLink;

namespace interp_calls {
struct CallFrame;
}

namespace ovak {
class VCodeDescriptor;
class VTask;
class V8ZTaskConcrete;
class V8ZFileManager;
}   // namespace ovak

// One frame of the call stack: the run, its identifier and its locals; the
// descriptor of the code it runs (retained while the frame lives) when the
// caller gave one, else the frame runs the project method of its name.
// Frames are kept for the next calls once popped: the table of locals is
// made at the first local variable a frame uses and kept, emptied, with
// the frame.
struct AStackDesc {
    // Made member by member (a frame is pushed at every call).
    AStackDesc() {}
    cctLink* fLink = nullptr;
    uint32_t fFrameID = 0;
    std::unique_ptr<V8ZVariables> fLocals;
    ovak::VCodeDescriptor* fDescriptor = nullptr;
    // The name of the method the frame runs: the caller's own text when it
    // outlives the frame (a call's name, kept by its line), else a copy.
    const ovak::VString& MethodName() const { return fBorrowedName != nullptr ? *fBorrowedName : fMethodName; }
    const ovak::VString* fBorrowedName = nullptr;
    ovak::VString fMethodName;
};

class VDBLanguageContext_interpreted final : public VDBLanguageContext, public VDBLanguageServices {
public:
    explicit VDBLanguageContext_interpreted(VDBLanguageRoot* inRoot);
    // A nested context of a process over a component's root: the process
    // context inOwner keeps it and shares its process-level slots with it.
    VDBLanguageContext_interpreted(VDBLanguageRoot* inRoot, VDBLanguageContext_interpreted* inOwner);
    ~VDBLanguageContext_interpreted() override;
    // Ends what other processes and the root can still reach of a context
    // that no code runs in any more, ahead of its deletion: its debug
    // context, its components' contexts (and what they hold in their
    // databases) and its place in the root's registry. The memory left is
    // then freed by whichever thread deletes it.
    void Retire();

    // The process's context of a table, through the database context
    // attached to this language context (made on demand), or null.
    IFieldTable* GetFieldTable(int16_t inTable) override;
    // The block of the top frame of the call stack, or null.
    calcblock* GetExecutingBlock() const override;
    // The block of the frame with that identifier, or null.
    calcblock* GetFrameBlock(uint32_t inFrameID) const override;

    // The interpreted context behind a language context, or null. Inline:
    // commands ask at every call, and the context itself (its exact class,
    // the common case) is recognised without the search of a cross cast:
    // by the address of its type's description, one in the executable (a
    // copy at another address would only take the search).
    static VDBLanguageContext_interpreted* From(VDBLanguageContext* inContext)
    {
        VDBLanguageServices* services = inContext != nullptr ? inContext->GetServices() : nullptr;
        if (services != nullptr && &typeid(*services) == &typeid(VDBLanguageContext_interpreted)) [[likely]]
            return static_cast<VDBLanguageContext_interpreted*>(services);
        return FromOtherServices(services);
    }

    VDBLanguageRoot* GetRoot() const { return fRoot; }

    // The error of the running code (0 none).
    int32_t GetError() const { return fError; }
    void SetError(int32_t inError) override { StoreError(inError); }

    // The notice word: one bit for each state that a run going on at full
    // speed would miss (an error, an abort, a debug context, an active
    // debug log; no run under way), so that a line or a call learns from one load that none
    // is there. Each writer of that state keeps its bit; the debug log's
    // bit is also set and cleared from other tasks (the log started or
    // stopped for the whole database), hence the atomic word, changed by
    // atomic operations only (another task's bit is never lost) and with
    // release order, so that a run that sees a bit sees what it announces.
    static constexpr uint32_t kNoticeError = 1;
    static constexpr uint32_t kNoticeAborting = 2;
    static constexpr uint32_t kNoticeDebugContext = 4;
    static constexpr uint32_t kNoticeDebugLog = 8;
    // No run of the context is under way (its checks are not known).
    static constexpr uint32_t kNoticeNoRun = 16;
    [[gnu::always_inline]] uint32_t Notices() const { return fNotice.load(std::memory_order_relaxed); }
    // Whether the run is failing or aborted: the loop's test after a line.
    [[gnu::always_inline]] bool FailingOrAborting() const
    {
        return (Notices() & (kNoticeError | kNoticeAborting)) != 0;
    }
    // Moves the errors pending on the task's error stack into the context:
    // the last one's language number becomes the error (each is noted in the
    // error log); the stack is cleared. Returns the error.
    int32_t CheckErrorStack()
    {
        // Inline: nearly every check finds the stack empty, read through
        // the thread's own pointer to it (no call).
        ovak::VErrorContext* errors = sErrors;
        if (errors == nullptr) [[unlikely]]
            errors = sErrors = &ovak::VErrorContext::Current();
        if (errors->IsEmpty()) [[likely]]
            return fError;
        return MoveErrorStack();
    }
    // Every error number that reached the context, in order.
    const std::vector<int32_t>& GetErrorLog() const { return fErrorLog; }

    // The error-catching method (empty: none).
    void SetOnErrorMethod(const ovak::VString& inName) { fOnErrorMethod = inName; }
    const ovak::VString& GetOnErrorMethod() const { return fOnErrorMethod; }
    bool IsOnErrorCallbackEnabled() const { return !fOnErrorMethod.IsEmpty() && !fInOnError; }
    bool IsInOnErrorCallback() const { return fInOnError; }
    // The error being handled by the error-catching method (0 outside it).
    int32_t GetCaughtError() const { return fCaughtError; }
    // Runs the error-catching method for error inError.
    void ExecuteOnErrorCallback(int32_t inError);
    // Marks the error-catching method as running for inError (which turns
    // it off), or as ended (inError then 0); for callers that run it
    // themselves.
    void SetInOnErrorCallback(bool inRunning, int32_t inError)
    {
        fInOnError = inRunning;
        fCaughtError = inError;
    }

    // Assertions: when off, assertion commands are skipped unevaluated. A
    // new context takes its root's switch; another process may set it
    // (VDBLanguageRoot::SetAssertEnabledAllContexts).
    bool AreAssertionsEnabled() const { return fAssertionsEnabled.load(std::memory_order_acquire); }
    void SetAssertionsEnabled(bool inEnabled) { fAssertionsEnabled.store(inEnabled, std::memory_order_release); }

    // Per-process services that the subsystems of the commands keep in the
    // context for the life of the process. Process-level slots live on the
    // parent owner context (components share their host context's); object
    // slots in each context. Each slot is empty until its subsystem fills
    // it; a retained slot releases its old object when replaced.
    struct ProcessSlots {
        ovak::VRefPtr<ovak::IRefCountable> fBeginEndSQLSession;
        ovak::VRefPtr<ovak::IRefCountable> fQueryBySQLSession;
        // The engine base and base context that SQL statements of the process
        // switched to; empty while SQL runs on the application's own base.
        ovak::VRefPtr<ovak::IRefCountable> fCurrentSQLBase;
        ovak::VRefPtr<ovak::IRefCountable> fCurrentSQLBaseContext;
        ovak::VRefPtr<ovak::IRefCountable> fLDAPClient;
        // The process's session of the SQL connection commands on an ODBC
        // data source (none before the first login or option command).
        std::unique_ptr<ovak::VObject> fODBCCommands;
        // The process's SQL login to the engine's SQL server (none before
        // the login, none after the logout).
        std::unique_ptr<ovak::VObject> fSQLLoginSession;
        ovak::VRefPtr<ovak::IRefCountable> fCallScriptPHP;
        std::unique_ptr<ovak::VObject> fXMLSettings;
        // The process's XML manager, published once by compare-and-swap;
        // released with the slots.
        struct XMLManagerSlot {
            std::atomic<ovak::IRefCountable*> fManager{nullptr};
            XMLManagerSlot() = default;
            XMLManagerSlot(const XMLManagerSlot&) = delete;
            XMLManagerSlot& operator=(const XMLManagerSlot&) = delete;
            ~XMLManagerSlot();
        } fXMLManager;
        std::unique_ptr<ovak::VObject> fCurrentForm;
        bool fCurrentFormRunsEvents = true;
        std::optional<uint8_t> fSQLCaseSensitivity;   // database parameter 52 set in the process
        ovak::VRefPtr<ovak::VEnvironmentVariables> fEnvironment;
    };
    struct ObjectSlots {
        std::unique_ptr<ovak::VObject> fHTTPClient;
        std::optional<uint32_t> fSQLIdleTimeout;
    };
    ProcessSlots& GetProcessSlots();
    ObjectSlots& GetObjectSlots() { return fObjectSlots; }
    // The texts of the string tokens this context has run, converted once.
    V8ZTokenStringMap& GetTokenStringMap() { return fTokenStrings; }
    // The process's XML manager (on the outermost context, shared by nested
    // ones), made by inCreate on first use. Two callers racing publish one
    // manager by compare-and-swap; the loser's copy is released. Not
    // retained for the caller. Null when inCreate gives nothing.
    ovak::IRefCountable* GetXMLManager(ovak::IRefCountable* (*inCreate)());
    // The process's XML settings, made by inCreate on first use and deleted
    // with the context. Only the process itself asks for them.
    ovak::VObject* GetXMLSettings(ovak::VObject* (*inCreate)());
    // The process's environment for the programs it launches, made empty on
    // first use.
    ovak::VEnvironmentVariables* GetEnvironmentVariables();

    // The ID its root's registry gave it, and whether its process is
    // preemptive (set by whoever makes the context for a process).
    uint32_t GetContextID() const { return fContextID; }
    bool IsPreemptive() const { return fPreemptive; }
    // (A change of kind forgets the document table found for the process.)
    void SetPreemptive(bool inPreemptive)
    {
        fPreemptive = inPreemptive;
        fFileManager = nullptr;
    }
    // The process's table of open documents, once Get8ZFileManager found it
    // (interpreter/context/V8ZFileManagerHold.h): it stays the same while the
    // context lives.
    ovak::V8ZFileManager* GetCachedFileManager() const { return fFileManager; }
    void SetCachedFileManager(ovak::V8ZFileManager* inManager) { fFileManager = inManager; }

    // The process's debug context (interpreter/context/VInterpreterDebug.h), kept by
    // its outermost context and shared by the nested ones; null for
    // preemptive processes, headless runs and roots without a debugger.
    IInterpDebugContext* GetDebugContext() const { return fDebugHome->get(); }
    // Makes the debug context from the root's debugger when there is none
    // yet and the context is cooperative and outermost; true when the
    // context has one afterwards. Process contexts get one (for their
    // process, whose request word then carries the check word) when they
    // are made while desktop interaction is allowed.
    bool AttachDebugContext(ovak::V8ZTaskConcrete* inProcess = nullptr);

    // The debug log (interpreter/context/VDebugLogger.h). The context's own log (the
    // process log; kept from its first start to the context's end, null
    // before), whether a log with an open file is active for the context
    // (refreshed at every start and stop, read before every call), and the
    // entry stack of the process, on its outermost context (elements may be
    // null: calls that are not logged).
    VDebugLogger* GetDebugLogger() const { return fDebugLogger.load(std::memory_order_acquire); }
    // Keeps (and retains) the first logger it is given.
    void SetDebugLogger(VDebugLogger* inLogger);
    bool HasActiveDebugLogger() const { return (Notices() & kNoticeDebugLog) != 0; }
    void ResetHasActiveDebugLogger();
    // The context's own log while its file is open, else the outermost
    // context's, else the database's in whatever state; null when none.
    VDebugLogger* GetActiveDebugLogger() const;
    void PushDebugLoggerState(VDebugLoggerInfo* inEntry);   // retains
    VDebugLoggerInfo* PopDebugLoggerState();                // the caller releases; null when empty
    size_t CountDebugLoggerStates() const;

    // Aborting: every line then ends with error -1000. The abort is the
    // process's: its outermost context and the contexts of its components
    // abort together. The error of the context becomes -1000 when it was 0.
    // With inKeep (a process told to stop by another one) the abort
    // outlasts CancelAbort.
    bool IsAborting() const { return fAborting; }
    void Abort(bool inKeep = false);
    // Ends an abort once the code that ran into it is over, so that the
    // process's next run goes on: an error of -1000 becomes 0 and, unless
    // the abort was kept, the process no longer aborts.
    void CancelAbort();

    // Runs a project method by name: cells 0 to inCount (cell 0 receives
    // $0, the result); -10508 when no method has that name. Returns the
    // error code of the run.
    [[nodiscard]] int32_t ExecuteProjectMethod(const ovak::VString& inName, int32_t inCount,
                                               champvar_template<256>* ioCells);
    // Runs tokenized code with those parameter cells (same convention).
    [[nodiscard]] int32_t ExecuteTokens(V8ZTokens* inTokens, const ovak::VString& inName, int32_t inCount,
                                        champvar_template<256>* ioCells);
    // The same for the code a descriptor names (a database method, a
    // trigger, a form method...): its frame carries the descriptor, which
    // gives the frame's kind, label and database to the call stack.
    [[nodiscard]] int32_t ExecuteTokens(V8ZTokens* inTokens, const ovak::VString& inName, int32_t inCount,
                                        champvar_template<256>* ioCells, ovak::VCodeDescriptor* inDescriptor);
    // A project method called again and again by one caller (the callbacks
    // of collection members): its name, and its tokens, form and flat
    // program while the project's methods stay as they were.
    struct ResolvedMethod {
        explicit ResolvedMethod(const ovak::VString& inName);
        ~ResolvedMethod();
        ResolvedMethod(const ResolvedMethod&) = delete;
        ResolvedMethod& operator=(const ResolvedMethod&) = delete;
        ovak::VString fName;
        ovak::VRefPtr<V8ZTokens> fTokens;
        ovak::VRefPtr<VMethodForm> fForm;
        const void* fFlat = nullptr;
        uint32_t fGeneration = 0;
    };
    // ExecuteProjectMethod of ioMethod's name, which is looked up again
    // only when the methods changed since its last call (a call that runs
    // keeps the form it started with).
    [[nodiscard]] int32_t ExecuteResolvedMethod(ResolvedMethod& ioMethod, int32_t inCount,
                                                champvar_template<256>* ioCells);
    // A fault of compiled code this context runs: its error goes on the
    // task's error stack and into the context with the method and line it
    // happened at (shown by the frame of the compiled run), and the
    // error-catching method hears of it as of an interpreted line's error.
    // True when the handler took the error (the code goes on), false when
    // the run is to stop with it.
    // inCallers: the compiled calls that led to the method, innermost first
    // ("called by the method "Mid" at line 1"), which the report's call
    // chain names before the interpreted frames' calls.
    bool RaiseCompiledFault(int32_t inError, const ovak::VString& inMethod, int32_t inLine,
                            const ovak::VString& inCallers = ovak::VString());
    // The same for an error already in the context (a command that compiled
    // code ran failed): true when the code goes on (no error, or the
    // error-catching method took it).
    bool HandleCompiledError(const ovak::VString& inMethod, int32_t inLine,
                             const ovak::VString& inCallers = ovak::VString());
    // The compiled context of this process (made on the first compiled
    // call), or null.
    VDBLanguageContext_compiled* GetContext_compiled() const { return fCompiled.get(); }
    // Runs the project method of a method token's name (same convention as
    // ExecuteProjectMethod).
    // Runs the native handler the calling database binds to a method name
    // (false, nothing run, when it binds none).
    bool RunMethodPatch(const ovak::VString& inName, int32_t inCount, champvar_template<256>* ioCells,
                        int32_t& outError);
    [[nodiscard]] int32_t ExecuteProjectMethodByTokenName(const unsigned char* inName, int32_t inCount,
                                                          champvar_template<256>* ioCells);
    // The same with the frame's name already made (FrameNameOfToken) and,
    // when not 0, the name's CalledMethodHash.
    [[nodiscard]] int32_t ExecuteProjectMethodByTokenName(const unsigned char* inName, const ovak::VString& inFrameName,
                                                          int32_t inCount, champvar_template<256>* ioCells,
                                                          uint32_t inNameHash = 0);
    // The same, inline where interpreter/run/detail/VContextCalls.h is included (the
    // decoded lines' calls).
    int32_t CallDecodedMethod(const unsigned char* inName, const ovak::VString& inFrameName, int32_t inCount,
                              champvar_template<256>* ioCells, uint32_t inNameHash);
    // One of the few methods this process called last by a method token's
    // name (valid while the root's methods generation stays).
    // (The fields a call reads come first, in one cache line; the name last.)
    struct CalledMethod {
        uint32_t fGeneration = 0;
        // Whether every line of fFlat runs in place (VMethodForm::
        // RunsWhollyInPlace), found with it; false while fForm is not set.
        bool fInPlace = false;
        // The line of fFlat's base case when a call can decide it on its
        // one real argument (DecideSiteBaseCase: its If and its move read
        // $1, the move writes $0), found with fFlat; 0 for none, a line past
        // the field's range, or while fForm is not set.
        int16_t fBaseCaseLine = 0;
        ovak::VRefPtr<V8ZTokens> fTokens;
        // The executable form of the tokens when they were last run (kept
        // while the tokens still have it).
        ovak::VRefPtr<VMethodForm> fForm;
        // fForm's flat program (FlatProgramOf), found when fForm is set.
        const void* fFlat = nullptr;
        // Runs of this slot's tokens and form under way (the slot's own
        // references keep them): a slot changed while they run hands its
        // references to fRetiredRefs first. fChanges counts the changes, so
        // that a run ending after one leaves the new count alone.
        uint32_t fRuns = 0;
        uint32_t fChanges = 0;
        // The call that found the slot last (FindSiteMethod), 0 none.
        uint64_t fSite = 0;
        unsigned char fName[256] = {};
    };
    // The calls of decoded lines whose arguments run no code, in three
    // steps: the callee's slot (FindSiteMethod; null when this root has no
    // method of that name, the call then takes the full path); the cells of
    // the frame the call runs in (NextCallFrame, null without memory), $0
    // first, which the caller fills with up to kFrameArguments arguments
    // (FrameCells); then the
    // run in that frame (RunSiteMethod), after which the caller takes $0 and
    // disposes the cells. inSite names the call (its line's code and the
    // name, never the same twice in a process): a slot that served that call
    // last is taken without comparing names.
    static constexpr int32_t kFrameArguments = 3;
    using CallFrame = interp_calls::CallFrame;
    inline CalledMethod* FindSiteMethod(const unsigned char* inName, uint32_t inHash, uint64_t inSite);
    inline CallFrame* NextCallFrame();
    static inline champvar_template<256>* FrameCells(CallFrame& ioFrame);
    inline int32_t RunSiteMethod(CallFrame& ioFrame, CalledMethod& ioSlot, const ovak::VString& inFrameName,
                                 int32_t inCount);
    // RunSiteMethod's run of a callee whose lines all run in place
    // (fInPlace, which the caller tested when it found the slot: nothing
    // between changes the slot), for a caller that can take the call's result from the
    // frame: true when they took the method to its end, as RunSiteMethod
    // would (its error 0, $0 in the frame's first cell, typed or not);
    // false when the call must run through RunSiteMethod, the frame's
    // cells then left as the lines in place left them (scalars all: the
    // caller sets them again for that run).
    inline bool RunSiteMethodInPlace(CallFrame& ioFrame, CalledMethod& ioSlot, int32_t inCount);
    // Whether nothing could tell a callee's lines run in place from a run
    // in its frame: a run under way, no error or abort, no debug log
    // following the run, no turn or request due, and a debug context, if
    // any, idle (nothing to stop at: no break point, no trace or step).
    [[gnu::always_inline]] inline bool InPlaceRunsUnseen() const;
    // Whether the context has no debug context, or an idle one (nothing of
    // the debugger could stop the process now).
    [[gnu::always_inline]] inline bool DebugContextIdle() const;
    // Whether the slot's method can run in place now, unseen, without
    // readying anything: its form is still its tokens' own, it is not
    // compiled, the run's checks are known and nothing could tell.
    [[gnu::always_inline]] inline bool SlotRunsInPlaceUnseen(CalledMethod& ioSlot) const;
    // A call of one argument holding the real inArgument to a callee of
    // the base case's shape whose If tests $1 and whose base case moves $1
    // into $0 ("$0:=$1", or with an operation by a constant), decided at
    // the If before any cell of its frame is written, under RunSiteMethod's
    // conditions for lines computed in place: -1 for the base case, its
    // result in outValue as the move gives it to an untyped $0; the line of
    // the last statement the If goes on at (for RunSiteLastStatement, the
    // frame's cells holding $0 undefined and the argument); 0 when not
    // decided so (RunSiteMethod then runs the call). Raises nothing.
    inline int32_t DecideSiteBaseCase(CalledMethod& ioSlot, double inArgument, champvar_template<256>* outValue);
    // RunSiteMethod's run of a callee whose lines computed in place reached
    // its last line that does something, line inLine of the slot's flat
    // program, a statement with its decoded code: out of line, off the path
    // of the calls that end in place.
    [[gnu::noinline]] int32_t RunSiteLastStatement(CallFrame& ioFrame, CalledMethod& ioSlot,
                                                   const ovak::VString& inFrameName, int32_t inCount, int32_t inLine);
    // The hash of a method token's name that chooses its slot among the
    // methods called last (never 0): a decoded call keeps it.
    static uint32_t CalledMethodHash(const unsigned char* inName);
    // The context of this process that runs the code of another root linked
    // with this one: the process's own context for its root, a nested
    // context (made on first use, kept by the process's context until it
    // ends) for a component's root; null for a root of no database linked
    // with the process's.
    VDBLanguageContext_interpreted* GetContextForRoot(VDBLanguageRoot* inRoot);
    // The name of the frame of a method token's name.
    static ovak::VString FrameNameOfToken(const unsigned char* inName);
    // Calls the command of the link through the language's command table;
    // syntax error 33 for a number outside it. Gives the context's error.
    int32_t ExecuteCommand(ovak::runtime8zLink& ioLink);

    // The per-line chance of the process: yields to the scheduler.
    void CheckTaskThingsToDo();
    // The same for a run that found its task and process once (the current
    // ones do not change while a method runs).
    struct TaskChecks {
        ovak::VTask* fYieldingTask = nullptr;   // a cooperative task: offers the run token
        ovak::V8ZTaskConcrete* fProcess = nullptr;
        // The words the line loop reads at every line: the slice watch's
        // state (its top bit set once the slice is over) for a yielding
        // task, the process's requests; a word that stays zero for either
        // that the run does not have.
        const std::atomic<uint64_t>* fSliceWord = &kNoSlice;
        // For a run outside a process with a debug context, that context's
        // check word (a process's request word carries it as a bit).
        const std::atomic<int32_t>* fRequestWord = &kNoRequests;
        // Whether CheckTaskThingsToDo has something to do: the slice of a
        // yielding task is over, or a request waits.
        [[gnu::always_inline]] bool Due() const
        {
            return ((fSliceWord->load(std::memory_order_relaxed) >> 63) |
                    uint32_t(fRequestWord->load(std::memory_order_relaxed))) != 0;
        }
        static constexpr std::atomic<uint64_t> kNoSlice{0};
        static constexpr std::atomic<int32_t> kNoRequests{0};
    };
    static TaskChecks CurrentTaskChecks();
    // The checks of a run of this context: the outermost run finds them
    // (RunChecksScope), the runs nested in it take them from the context.
    const TaskChecks& GetRunChecks() const { return fRunChecks; }
    // Whether a run of this context is under way (its checks are known).
    bool RunChecksKnown() const { return fRunChecksKnown; }
    class RunChecksScope {
    public:
        explicit RunChecksScope(VDBLanguageContext_interpreted* ioContext)
            : fContext(ioContext->fRunChecksKnown ? nullptr : ioContext)
        {
            if (fContext != nullptr) {
                fContext->fRunChecks = CurrentTaskChecks();
                if (fContext->fRunChecks.fProcess == nullptr)
                    fContext->fRunChecks.fRequestWord = fContext->DebugWord();
                fContext->fRunChecksKnown = true;
                fContext->SetNotice(kNoticeNoRun, false);
            }
        }
        ~RunChecksScope()
        {
            if (fContext != nullptr) {
                fContext->fRunChecksKnown = false;
                fContext->SetNotice(kNoticeNoRun, true);
            }
        }
        RunChecksScope(const RunChecksScope&) = delete;
        RunChecksScope& operator=(const RunChecksScope&) = delete;

    private:
        VDBLanguageContext_interpreted* fContext;
    };
    static void CheckTaskThingsToDo(const TaskChecks& inChecks);
    // False (with error -9996 raised) when the task has less free stack
    // than the run needs (65,536 bytes, 40,960 inside the error method).
    [[nodiscard]] bool CheckFreeStack()
    {
        // Inline: every call and every expression with a call checks. One
        // compare with the thread's floor (enough stack in every case); the
        // slow check decides exactly near it, inside the error method and
        // before the floor is known.
        char here;
        if (reinterpret_cast<uintptr_t>(&here) >= sStackFloor) [[likely]]
            return true;
        return CheckFreeStackSlow();
    }

    // System variables of the process, all process variables of a frozen
    // kind: OK (longint 0), Document (empty text), FldDelimit (9),
    // RecDelimit (13) and Error (0). Made by the constructor.
    void InitSystemVariables();
    void SetOKVariable(bool inOK)
    {
        V8ZVariables::Entry* e = FindOKEntry();
        if (e != nullptr && e->fValue.fKind == CV_Long) [[likely]] {
            // The common case: the longint written in place.
            e->fValue.fSpare = 0;
            cv_Set(e->fValue, kCVOffPayload, int32_t(inOK ? 1 : 0));
            ++e->fStamp;
            return;
        }
        SetOKVariableSlow(e, inOK);
    }
    // The entry of OK among the process variables, or null.
    V8ZVariables::Entry* FindOKEntry()
    {
        if (fOKEntry != nullptr && fOKSeen == fVariableRemovals)
            return fOKEntry;
        return FindOKEntrySlow();
    }
    bool GetOKVariable();
    void SetDocumentVariable(const ovak::VString& inPath);
    // The low 8 bits of FldDelimit and RecDelimit (9 and 13 when they
    // cannot be read as numbers).
    void GetImportDelimiters(unsigned short* outField, unsigned short* outRecord);

    // Call stack.
    void PushFrame(cctLink* inLink, const ovak::VString& inName, ovak::VCodeDescriptor* inDescriptor = nullptr);
    // The same for a name that outlives the frame (the frame keeps a
    // pointer to it, not a copy).
    void PushFrameNamed(cctLink* inLink, const ovak::VString& inName, ovak::VCodeDescriptor* inDescriptor);
    void PopFrame();
    size_t GetDepth() const { return fDepth; }
    // The frames, oldest first.
    std::span<const AStackDesc> GetFrames() const { return {fStack.data(), fDepth}; }
    // The errors CheckErrorStack moved last (oldest first).
    const std::vector<ovak::VRefPtr<ovak::VErrorBase>>& GetLastErrors() const { return fLastErrors; }
    // Where the error of the running code arose: the method, the line and
    // the text of the statement that failed first, in the innermost frame
    // (a caller's line that fails on its callee's error keeps the callee's
    // place). fError 0: none noted.
    struct ErrorSite {
        int32_t fError = 0;
        size_t fDepth = 0;
        ovak::VString fMethod;
        int32_t fLine = 0;
        ovak::VString fStatement;
        // The calls that led there, innermost first ("called by the method
        // "onStartup" at line 2, ..."); empty for a line of the outermost run.
        ovak::VString fCallers;
    };
    const ErrorSite& GetErrorSite() const { return fErrorSite; }
    void ClearErrorSite() { fErrorSite = ErrorSite(); }
    // Whether a line failing now would be the error's site: false when no
    // error is set or a deeper frame's line noted this error already (an
    // error going out through every caller of a deep recursion is placed
    // once, not once a frame).
    bool WouldNoteFailedLine() const
    {
        return fError != 0 && !(fErrorSite.fError == fError && fErrorSite.fDepth > fDepth);
    }
    // Notes the line that left the context's error, unless a deeper frame
    // noted that error already; the errors the line moved from the task's
    // stack that name no line yet take the method ("method"), the line
    // ("line") and the statement ("statement") as parameters.
    // inCallers: the calls that led to the line, which the report and the
    // errors ("callers") carry after the place.
    void NoteFailedLine(const ovak::VString& inMethod, int32_t inLine, const ovak::VString& inStatement,
                        const ovak::VString& inCallers = ovak::VString());
    // The same for the line inLine of the compiled method inMethod, its
    // statement read from the method's tokens, its callers inCallers (the
    // compiled ones) and then those of the interpreted frames below it.
    void NoteCompiledFailedLine(const ovak::VString& inMethod, int32_t inLine, const ovak::VString& inCallers);
    // The error that reports the error inError of a run of the method
    // inMethod (retained, for the task's error stack): its message names
    // the method, line and statement noted for it (the method alone when
    // none was) and says in words what is wrong; its parameters "method",
    // "line" and "statement" tell the error display and the error log.
    ovak::VErrorBase* NewErrorReport(int32_t inError, const ovak::VString& inMethod) const;
    V8ZVariables* GetCurrentLocals() const;
    uint32_t GetCurrentFrameID() const { return fDepth == 0 ? 0 : fStack[fDepth - 1].fFrameID; }
    V8ZVariables& GetProcessVariables() { return fProcess; }
    // The process (1) or interprocess (2) table; null for another scope.
    V8ZVariables* GetVariables(uint8_t inScope) { return inScope == 1 ? &fProcess : InterprocessVariables(inScope); }
    // The count of entry removals of the process variables and the locals.
    const uint32_t* VariableRemovalCount() const { return &fVariableRemovals; }

    // The variables named by the arguments of a kept command site, as this
    // process found them last: fEntries[n] for argument n (null where it
    // names none). Valid while the site (its serial, which no other site
    // ever has), the frame on top (for sites naming locals) and the count of
    // removals are those they were found under; a site is shared by every
    // process running its line, so each process keeps its own. (Left
    // unwritten when made: the context's records start zeroed, a serial no
    // site has.) fHandler and fNumber: the site's command as it was found
    // under the language's generation fGeneration (0: not found since the
    // record took the site), its prototype the site's and its handler
    // cooperative; they hold for the site while the language keeps it.
    struct SiteEntries {
        static constexpr int kArguments = 6;
        uint64_t fSerial;
        uint32_t fFrameID;
        uint32_t fRemovals;
        V8ZVariables::Entry* fEntries[kArguments];
        uint64_t fGeneration;
        ovak::V8ZCommandHandler fHandler;
        int16_t fNumber;
        // (A record of 128 bytes, found by a shift.)
        uint8_t fUnused[128 - 82];
    };
    static_assert(sizeof(SiteEntries) == 128);
    // The record of the site of serial inSerial (kSiteEntries sites share
    // one: the one found last holds it).
    static constexpr size_t kSiteEntries = 32;
    SiteEntries& SiteEntriesOf(uint64_t inSerial) { return fSiteEntries[inSerial % kSiteEntries]; }

    // VDBLanguageServices.
    bool GetVariable(uint8_t inScope, const unsigned char* inName, uint32_t inOwnerID, champvar_template<256>* outValue,
                     uint16_t* outAttributes, uint32_t* outStamp) override;
    [[nodiscard]] int SetVariable(uint8_t inScope, const unsigned char* inName, uint32_t inOwnerID,
                                  champvar_template<256>* ioValue, uint32_t inFlags, const bool* inDimmed,
                                  const uint32_t* inStamp) override;
    [[nodiscard]] int AssignVariable(uint8_t inScope, const unsigned char* inName, uint32_t inOwnerID,
                                     champvar_template<256>* ioValue, uint32_t inFlags) override;
    [[nodiscard]] bool ChangeVariableInPlace(uint8_t inScope, const unsigned char* inName, uint32_t inOwnerID,
                                             int32_t (*inChange)(champvar_template<256>&, void*, bool&),
                                             void* inUserData, int32_t& outResult) override;
    // Process variables only.
    bool RemoveVariable(uint8_t inScope, const unsigned char* inName) override;
    [[nodiscard]] int ExecuteFormula(calcrec** inFormula, champvar_template<256>* outResult) override;
    [[nodiscard]] int ExecuteFormulaWithParameters(calcrec** inFormula, champvar_template<256>* outResult,
                                                   int32_t inCount, champvar_template<256>* inCells) override;

    // SetVariable's store into the variable's entry.
    [[nodiscard]] int StoreVariable(V8ZVariables::Entry* ioEntry, champvar_template<256>* ioValue, uint32_t inFlags,
                                    const bool* inDimmed, const uint32_t* inStamp);
    // The variable entry of a scope and name (created when asked), or null.
    V8ZVariables::Entry* FindVariable(uint8_t inScope, const unsigned char* inName, bool inCreate);
    // The same for a name already numbered (V8ZVariables::NameID).
    V8ZVariables::Entry* FindVariableByID(uint8_t inScope, uint32_t inID, const unsigned char* inName, bool inCreate)
    {
        V8ZVariables* table = inScope == 0   ? LocalsOfTop(inCreate)
                              : inScope == 1 ? &fProcess
                                             : InterprocessVariables(inScope);
        return table != nullptr ? table->FindByID(inID, inName, inCreate) : nullptr;
    }
    // FindVariableByID for a process variable (scope 1).
    V8ZVariables::Entry* FindProcessVariableByID(uint32_t inID, const unsigned char* inName, bool inCreate = false)
    {
        return fProcess.FindByID(inID, inName, inCreate);
    }
    // Their first looks alone, which call nothing: the variable of a
    // process or local scope once found by its number, else null (it may
    // still be there); null for an interprocess variable.
    [[gnu::always_inline]] V8ZVariables::Entry* FindVariableByIDFast(uint8_t inScope, uint32_t inID)
    {
        if (inScope == 1)
            return fProcess.FindByIDFast(inID);
        V8ZVariables* locals = inScope == 0 ? LocalsOfTop(false) : nullptr;
        return locals != nullptr ? locals->FindByIDFast(inID) : nullptr;
    }
    V8ZVariables::Entry* FindProcessVariableByIDFast(uint32_t inID) { return fProcess.FindByIDFast(inID); }
    // The same for a local variable of frame inFrameID (0: the current
    // frame); null when that frame no longer runs.
    V8ZVariables::Entry* FindVariableInFrame(uint8_t inScope, const unsigned char* inName, uint32_t inFrameID,
                                             bool inCreate);

private:
    V8ZVariables::Entry* FindOKEntrySlow();
    // SetOKVariable when OK is missing (ioEntry null) or not a longint.
    void SetOKVariableSlow(V8ZVariables::Entry* ioEntry, bool inOK);
    // From for services of another class than this one's, or none.
    static VDBLanguageContext_interpreted* FromOtherServices(VDBLanguageServices* inServices);
    // CheckErrorStack when the stack holds errors.
    int32_t MoveErrorStack();
    // The lowest address of the thread's stack (1 until read, 0 unknown),
    // the address above which 65,536 bytes are free (0 when the stack is
    // unknown: every check passes; the highest address until read), and the
    // check of CheckFreeStack below that floor.
    // (The floor at a fixed offset of the thread's block: every program
    // links this library in, none loads it later.)
    static constinit thread_local uintptr_t sStackLow;
    [[gnu::tls_model("initial-exec")]] static constinit thread_local uintptr_t sStackFloor;
    // The calling thread's error stack (VErrorContext::Current), null until
    // its first check.
    static constinit thread_local ovak::VErrorContext* sErrors;
    bool CheckFreeStackSlow();
    // The locals of the top frame (null without a frame, or when the frame
    // has none yet and inCreate is false).
    V8ZVariables* LocalsOfTop(bool inCreate)
    {
        V8ZVariables* locals = fTopLocals;
        if (locals == nullptr && inCreate && fDepth != 0) [[unlikely]]
            return MakeLocalsOfTop();
        return locals;
    }
    // Gives the top frame its table of locals.
    V8ZVariables* MakeLocalsOfTop();
    // The interprocess table for scope 2 (null for another scope, without root
    // or in a preemptive context).
    V8ZVariables* InterprocessVariables(uint8_t inScope) const;
    // Gives fRetiredRefs references of the slot's tokens and form when runs
    // use them, before the slot changes.
    void RetireSlotReferences(CalledMethod& ioSlot);
    // The references of slots changed while their methods ran, dropped when
    // no run from a slot is left (fSlotRuns 0).
    std::vector<ovak::VRefPtr<ovak::IRefCountable>> fRetiredRefs;
    uint32_t fSlotRuns = 0;
    // The slot of a method token's name among the methods called last, its
    // tokens found again when the methods changed; null when this root has
    // no method of that name.
    inline CalledMethod* FindCalledMethod(const unsigned char* inName, uint32_t inHash);
    // FindCalledMethod when the slot does not hold the name for this
    // generation: the tokens looked up and the slot refilled.
    CalledMethod* RefillCalledMethod(const unsigned char* inName, CalledMethod& ioSlot, uint32_t inGeneration);
    // FindSiteMethod when the slot did not serve the site last: out of line,
    // so that the call that finds its slot again runs straight through, and
    // cold, so that it lies apart from the code that runs (where it would
    // move the loops after it).
    [[gnu::noinline, gnu::cold]] CalledMethod* FindSiteMethodAgain(const unsigned char* inName, uint32_t inHash,
                                                                   uint64_t inSite);
    // A run of a slot's tokens and form: counted on the slot while it lasts.
    struct SlotRun {
        VDBLanguageContext_interpreted& fContext;
        CalledMethod& fSlot;
        const uint32_t fChanges;
        [[gnu::always_inline]] SlotRun(VDBLanguageContext_interpreted& ioContext, CalledMethod& ioSlot)
            : fContext(ioContext), fSlot(ioSlot), fChanges(ioSlot.fChanges)
        {
            ++fSlot.fRuns;
            ++fContext.fSlotRuns;
        }
        [[gnu::always_inline]] ~SlotRun()
        {
            if (fSlot.fChanges == fChanges)
                --fSlot.fRuns;
            if (--fContext.fSlotRuns == 0 && !fContext.fRetiredRefs.empty())
                fContext.fRetiredRefs.clear();
        }
        SlotRun(const SlotRun&) = delete;
        SlotRun& operator=(const SlotRun&) = delete;
    };
    // The slot's form made that of its tokens (RetainFor) when the tokens
    // have another; false, with -108 raised, when lines have no form.
    inline bool ReadySlotForm(CalledMethod& ioSlot);
    // The link, block and parameter cells of the calls from decoded lines
    // at each depth (the frame of depth n runs the call pushed as frame n),
    // made at the first such call at that depth and kept for the next ones.
    std::vector<std::unique_ptr<CallFrame>> fCallFrames;
    // The call frame of depth fDepth made (null without memory).
    CallFrame* MakeCallFrame();
    // Frame identifiers, taken from the process-wide counter by blocks
    // (TakeFrameIDs): only compared for equality, never reused.
    uint32_t NextFrameID()
    {
        if (fNextFrameID == fFrameIDsEnd) [[unlikely]]
            TakeFrameIDs();
        return fNextFrameID++;
    }
    void TakeFrameIDs();
    uint32_t fNextFrameID = 0;
    uint32_t fFrameIDsEnd = 0;
    // The bodies of PushFrameNamed and PopFrame, which the calls of methods
    // in this context's own source run without a call of their own.
    inline void PushFrameInline(cctLink* inLink, const ovak::VString& inName, ovak::VCodeDescriptor* inDescriptor);
    inline void PopFrameInline();
    // Runs tokens with their form (both kept by the caller for the run).
    // inFlat: the form's flat program (FlatProgramOf), run directly inside a
    // run of this context.
    inline int32_t RunTokens(V8ZTokens* inTokens, VMethodForm* inForm, const ovak::VString& inName, int32_t inCount,
                             champvar_template<256>* ioCells, ovak::VCodeDescriptor* inDescriptor, const void* inFlat);
    static inline const void* FlatProgramOf(V8ZTokens* inTokens, VMethodForm* inForm);
    // The compiled method number of tokens about to run, 0 when they run
    // interpreted (always without a compiled root).
    [[gnu::always_inline]] uint32_t CompiledNumberOf(const V8ZTokens* inTokens) const;
    // Runs compiled method inNumber in a frame named inName, in the
    // process's compiled context (made on first use).
    [[gnu::noinline]] int32_t RunCompiled(uint32_t inNumber, const ovak::VString& inName, int32_t inCount,
                                          champvar_template<256>* ioCells);
    std::unique_ptr<VDBLanguageContext_compiled> fCompiled;
    // The compiled root fCompiled was made by: a root that took another
    // compiled root since makes a new compiled context.
    const VDBLanguageRoot_compiled* fCompiledOf = nullptr;
    std::array<CalledMethod, 8> fCalledMethods;
    // The same for the last method called by its text name (callbacks of
    // collection members call one method for every element).
    V8ZTokens* RetainMethodByName(const ovak::VString& inName);
    struct CalledByName {
        uint32_t fGeneration = 0;
        ovak::VString fName;
        ovak::VRefPtr<V8ZTokens> fTokens;
    };
    CalledByName fCalledByName;
    // The formula last evaluated for its value, by its token bytes: seen a
    // second time in a row (a query runs one formula record after record),
    // it is decoded once and runs as a decoded line does. A formula the
    // decoder does not take keeps the evaluator. The run holds the code, so
    // that a formula evaluated inside it may take the slot.
    struct DecodedFormula {
        std::vector<uint8_t> fBytes;
        std::shared_ptr<const VLineCode> fCode;
        bool fTried = false;
    };
    DecodedFormula fDecodedFormula;
    // The decoded code of the formula when it is the one evaluated last.
    std::shared_ptr<const VLineCode> DecodedFormulaFor(calcrec** inFormula);

    // Runs a method that this root does not have but a database linked
    // with it exports, in this process's context of that database; -10508
    // when none exports it.
    int32_t ExecuteLinkedMethod(const ovak::VString& inName, const ovak::VString& inFrameName, int32_t inCount,
                                champvar_template<256>* ioCells);

    VDBLanguageRoot* fRoot;
    // The nested contexts of the components (on the process's context).
    std::vector<std::unique_ptr<VDBLanguageContext_interpreted>> fComponentContexts;
    // The entry removals of the process variables and of every frame's
    // locals (shared by those tables), so that an entry handed to a command
    // is known to be still there. Declared before the tables, which advance
    // it until they go.
    uint32_t fVariableRemovals = 0;
    // The entry of OK, which nearly every command sets, as last found, with
    // fVariableRemovals then: valid while no entry was removed since.
    V8ZVariables::Entry* fOKEntry = nullptr;
    uint32_t fOKSeen = 0;
    std::array<SiteEntries, kSiteEntries> fSiteEntries{};
    V8ZVariables fProcess;
    // The frames: the first fDepth run, the others wait for the next calls.
    std::vector<AStackDesc> fStack;
    size_t fStackFrames = 0;   // fStack.size(), read at each push
    size_t fDepth = 0;
    // The top frame's table of locals (fStack[fDepth - 1].fLocals; null
    // without a frame or a table), kept by the pushes and pops of frames
    // and where a table is made, so that a local is found from it alone.
    V8ZVariables* fTopLocals = nullptr;
    // The frames below this depth keep their emptied tables of locals.
    static constexpr size_t kKeptLocalTables = 16;
    std::vector<int32_t> fErrorLog;
    std::vector<ovak::VRefPtr<ovak::VErrorBase>> fLastErrors;
    ErrorSite fErrorSite;
    ovak::VString fOnErrorMethod;
    int32_t fError = 0;
    int32_t fCaughtError = 0;
    bool fInOnError = false;
    // The abort's own flag beside its bit (both written by the context's
    // task alone): the loop's test after a plain line reads it as a byte.
    bool fAborting = false;
    bool fAbortKept = false;   // on the outermost context
    std::atomic<bool> fAssertionsEnabled{true};
    ProcessSlots fProcessSlots;
    ObjectSlots fObjectSlots;
    V8ZTokenStringMap fTokenStrings;
    uint32_t fContextID = 0;
    bool fRetired = false;   // out of the root's registry already (Retire)
    bool fPreemptive = false;
    ovak::V8ZFileManager* fFileManager = nullptr;
    TaskChecks fRunChecks;
    bool fRunChecksKnown = false;
    // The debug context of an outermost context, and the outermost context
    // of a nested one (null on the outermost).
    std::unique_ptr<IInterpDebugContext> fDebug;
    VDBLanguageContext_interpreted* fOwnerContext = nullptr;
    // Where the process's debug context is kept (fDebug of the outermost
    // context), read at every run's start and end.
    const std::unique_ptr<IInterpDebugContext>* fDebugHome = &fDebug;
    std::atomic<VDebugLogger*> fDebugLogger{nullptr};   // one reference
    std::atomic<uint32_t> fNotice{kNoticeNoRun};
    // A bit of the notice word set or cleared, by an atomic operation only
    // when it changes (the common case, an error of 0 stored again, is one
    // load).
    [[gnu::always_inline]] void SetNotice(uint32_t inBit, bool inOn)
    {
        if (((fNotice.load(std::memory_order_relaxed) & inBit) != 0) == inOn) [[likely]]
            return;
        if (inOn)
            fNotice.fetch_or(inBit, std::memory_order_release);
        else
            fNotice.fetch_and(~inBit, std::memory_order_release);
    }
    // Every change of the error goes here, so that its bit follows it.
    [[gnu::always_inline]] void StoreError(int32_t inError)
    {
        fError = inError;
        SetNotice(kNoticeError, inError != 0);
    }
    void SetAborting(bool inOn)
    {
        fAborting = inOn;
        SetNotice(kNoticeAborting, inOn);
    }
    // The debug context's bit of this context and of its components' (they
    // share the process's debug context), from whether it has one now.
    void NoteDebugContext();
    std::vector<VDebugLoggerInfo*> fDebugLogEntries;   // one reference each
    const std::atomic<int32_t>* DebugWord() const;
};
