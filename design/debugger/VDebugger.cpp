// The debugger of a database, the debug contexts of its processes, the stop
// (tracewindow), the stepping commands, and the scripted least form of the
// debugger window that answers each stop from a list of commands.
#include "design/debugger/VDebugger.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

#include "project/VMethodPath.h"
#include "database/V8ZDatabase.h"
#include "database/V8ZDatabaseAccess.h"
#include "design/debugger/detail/VBreakPointDialog.h"
#include "design/debugger/VDebugWindowDelegate.h"
#include "design/debugger/detail/VWatchViewDelegate.h"
#include "forms/drawing/ATreeView_Mac.h"
#include "interpreter/processes/V8ZTask.h"
#include "interpreter/processes/V8ZWorker.h"
#include "interpreter/context/VCodeDescriptor.h"
#include "interpreter/context/VDBLanguageContext_interpreted.h"
#include "interpreter/context/VDBLanguageRoot.h"
#include "interpreter/run/VInterpreterLoop.h"
#include "methods/syntax/IBreakPointSource.h"
#include "platform/gui/VFrame.h"
#include "platform/ipc/VTask.h"
#include "platform/mac/MacHandles.h"
#include "resources/CPseudoResContainer.h"
#include "resources/CPseudoResManager.h"

using namespace ovak;

namespace {

// 180 ticks: a shown window not needed again for 3 seconds is hidden.
constexpr int64_t kIdleHideMs = 3000;

VString ReasonText(eTraceReason inReason)
{
    // The three texts sit at reason values 0 to 2; another value gives an empty text. A stop
    // caused by a break point or a catch passes its descriptor to Trace, which takes the text from
    // there instead.
    static const char* const kTexts[] = {"Started in the debugger", "Trace command", "Traced by request"};
    return VString(inReason >= 0 && inReason <= 2 ? kTexts[inReason] : "");
}

VDebugContext* DebugContextOf(cctLink* inLink)
{
    if (inLink == nullptr || inLink->fContext == nullptr)
        return nullptr;
    // The unchecked cast relies on the language context holding a debug context made by
    // VDebugger::CreateDebugContext, which makes only VDebugContext objects.
    return static_cast<VDebugContext*>(inLink->fContext->GetDebugContext());
}

}   // namespace

// ---------------------------------------------------------------------------
// The scripted front end

VScriptedDebugFront& VScriptedDebugFront::Get()
{
    static VScriptedDebugFront sFront;
    return sFront;
}

void VScriptedDebugFront::Push(Step inStep)
{
    std::lock_guard<std::mutex> lock(fMutex);
    fSteps.push_back(inStep);
}

// Returns a copy made under the lock, so a caller can walk it while a stopped process logs further
// stops.
std::vector<VScriptedDebugFront::Stop> VScriptedDebugFront::GetStops() const
{
    std::lock_guard<std::mutex> lock(fMutex);
    return fStops;
}

size_t VScriptedDebugFront::CountStops() const
{
    std::lock_guard<std::mutex> lock(fMutex);
    return fStops.size();
}

VDebugContext* VScriptedDebugFront::GetStoppedContext() const
{
    std::lock_guard<std::mutex> lock(fMutex);
    return fStopped;
}

void VScriptedDebugFront::SetStoppedContext(VDebugContext* inContext)
{
    std::lock_guard<std::mutex> lock(fMutex);
    fStopped = inContext;
}

// Drops the waiting steps and the log together, but keeps the stopped context, which changes only
// through SetStoppedContext.
void VScriptedDebugFront::Reset()
{
    std::lock_guard<std::mutex> lock(fMutex);
    fSteps.clear();
    fStops.clear();
}

void VScriptedDebugFront::Log(Stop inStop)
{
    std::lock_guard<std::mutex> lock(fMutex);
    fStops.push_back(std::move(inStop));
}

// Steps leave in the order they were pushed. With an empty queue the result is false and outStep
// keeps its old value.
bool VScriptedDebugFront::Take(Step& outStep)
{
    std::lock_guard<std::mutex> lock(fMutex);
    if (fSteps.empty())
        return false;
    outStep = fSteps.front();
    fSteps.pop_front();
    return true;
}

// ---------------------------------------------------------------------------
// VDebugger

namespace {

// The debuggers made, for the code editors to find their database's.
std::mutex dbg_sDebuggersLock;
// These pointers own nothing: the constructor adds each debugger and the destructor removes it,
// both under the lock, while the language root holds the object itself.
std::vector<VDebugger*> dbg_sDebuggers;

// The break points the code editors show and set, kept by the debugger of
// the edited code's database.
class dbg_BreakPointSource : public IBreakPointSource {
public:
    int32_t AddBreak(V8ZDatabase* inDatabase, VCodeDescriptor* inCode, int32_t inLine, bool& outDisabled) override
    {
        outDisabled = false;
        ABreakManager* breaks = ManagerOf(inDatabase);
        if (breaks == nullptr)
            return 0;
        const int32_t id = breaks->aAddSimpleBreak(inCode, inLine, false);
        // The disabled state is read back from the list by the returned number, so it shows what
        // the manager holds; with no such break outDisabled stays false.
        if (const ABreakDesc* desc = breaks->FindBreak(id))
            outDisabled = desc->IsDisabled();
        return id;
    }
    bool EditBreak(V8ZDatabase* inDatabase, int32_t inID, bool& outDisabled) override
    {
        ABreakManager* breaks = ManagerOf(inDatabase);
        const bool validated = editBreak(breaks, inID);
        // Looked up only after the edit, so outDisabled gives the state the edit left; a break no
        // longer in the list counts as not disabled.
        const ABreakDesc* desc = breaks != nullptr ? breaks->FindBreak(inID) : nullptr;
        outDisabled = desc != nullptr && desc->IsDisabled();
        return validated;
    }
    void RemoveBreak(V8ZDatabase* inDatabase, VCodeDescriptor* inCode, int16_t inLine) override
    {
        if (ABreakManager* breaks = ManagerOf(inDatabase))
            breaks->aRemoveBreak(inCode, inLine);
    }
    // False means that the database has no debugger; a database with a debugger but no breaks
    // gives true, with whatever the manager filled in. The manager works with int and short lists,
    // hence the copies into the wider types of the interface.
    bool GetBreaks(V8ZDatabase* inDatabase, VCodeDescriptor* inCode, std::vector<int32_t>& outLines,
                   std::vector<int32_t>& outIDs, std::vector<bool>& outDisabled) override
    {
        ABreakManager* breaks = ManagerOf(inDatabase);
        if (breaks == nullptr)
            return false;
        std::vector<int> lines;
        std::vector<short> ids;
        breaks->aGetBreaks(inCode, lines, ids, outDisabled);
        outLines.assign(lines.begin(), lines.end());
        outIDs.assign(ids.begin(), ids.end());
        return true;
    }
    void MoveBreaks(V8ZDatabase* inDatabase, const std::vector<int32_t>& inIDs,
                    const std::vector<int32_t>& inLines) override
    {
        if (ABreakManager* breaks = ManagerOf(inDatabase))
            (void)breaks->aMoveBreaks(inIDs, inLines);
    }

private:
    // The manager is looked up for each call and not kept, since a debugger can go while this
    // static source lives on.
    static ABreakManager* ManagerOf(V8ZDatabase* inDatabase)
    {
        VDebugger* debugger = VDebugger::ForDatabase(inDatabase);
        return debugger != nullptr ? debugger->GetBreakManager() : nullptr;
    }
};

dbg_BreakPointSource dbg_sBreakPoints;

}   // namespace

VDebugger::VDebugger(V8ZDatabase* inDatabase) : fDatabase(inDatabase), fBreakManager(inDatabase)
{
    {
        std::lock_guard<std::mutex> lock(dbg_sDebuggersLock);
        dbg_sDebuggers.push_back(this);
    }
    fBreakManager.aReinit();
    // A change of the catches can change whether every statement must be checked, so all contexts
    // work out their check word again. The lambda captures nothing and gets the debugger as its
    // argument, which lets it pass as a plain function pointer.
    fBreakManager.SetCatchesChangedCallback(
        [](void* inDebugger) { static_cast<VDebugger*>(inDebugger)->ArmContexts(); }, this);
}

namespace {

// The debugger whose list follows the "brkp" resource (the host's).
std::atomic<VDebugger*> dbg_sSubscribed{nullptr};
constexpr uint32_t kDebuggerBreaksResType = FourCC("brkp");
constexpr uint32_t kDebuggerWatchesResType = FourCC("dbws");

}   // namespace

VDebugger::~VDebugger()
{
    {
        std::lock_guard<std::mutex> lock(dbg_sDebuggersLock);
        dbg_sDebuggers.erase(std::remove(dbg_sDebuggers.begin(), dbg_sDebuggers.end(), this), dbg_sDebuggers.end());
    }
    if (fSubscribed) {
        DelListener(kDebuggerBreaksResType, &VDebugger::ResourceListenerProc);
        // The exchange clears the shared pointer only if it still names this debugger, so a later
        // subscriber stays in place. It needs a local copy because a failed exchange writes the
        // found value into it.
        VDebugger* self = this;
        (void)dbg_sSubscribed.compare_exchange_strong(self, nullptr);
    }
    if (fWatches != nullptr)
        effhandle(fWatches);
    // Contexts still living lose their debugger with it: nothing of theirs
    // stops any more.
    for (VDebugContext* context : fContexts)
        context->DetachDebugger();
}

VDebugger* VDebugger::InstallOn(VDBLanguageRoot* inRoot, V8ZDatabase* inDatabase)
{
    if (inRoot == nullptr)
        return nullptr;
    // A second installation on the same root returns the first debugger, so its break list and
    // contexts survive.
    if (VDebugger* existing = Of(inRoot))
        return existing;
    ABreakManager::SetLanguage(inRoot->GetLanguage());
    SetBreakPointSource(&dbg_sBreakPoints);
    auto* debugger = new VDebugger(inDatabase);
    // The root becomes the owner here; the plain pointer returned to the caller is valid only as
    // long as the root keeps the debugger.
    inRoot->SetDebugger(std::unique_ptr<IInterpDebugger>(debugger));
    return debugger;
}

VDebugger* VDebugger::ForDatabase(const V8ZDatabase* inDatabase)
{
    // A debugger can be made with a null database, so without this test a null request could match
    // one of them.
    if (inDatabase == nullptr)
        return nullptr;
    std::lock_guard<std::mutex> lock(dbg_sDebuggersLock);
    for (VDebugger* debugger : dbg_sDebuggers)
        if (debugger->fDatabase == inDatabase)
            return debugger;
    return nullptr;
}

VDebugger* VDebugger::Of(VDBLanguageRoot* inRoot)
{
    // Gives null for a root with no debugger and also for one whose debugger is of another class.
    return inRoot != nullptr ? dynamic_cast<VDebugger*>(inRoot->GetDebugger()) : nullptr;
}

void VDebugger::SubscribeToBreaksModification()
{
    AddListener(kDebuggerBreaksResType, &VDebugger::ResourceListenerProc);
    fSubscribed = true;
    // The listener is a static function with no object argument, so it finds its debugger through
    // this pointer. There is one slot: the latest subscriber gets the notices.
    dbg_sSubscribed.store(this);
}

void VDebugger::ResourceListenerProc(uint32_t inType, int32_t inNumber, int16_t)
{
    VDebugger* debugger = dbg_sSubscribed.load();
    if (inType != kDebuggerBreaksResType || debugger == nullptr || debugger->fDatabase == nullptr)
        return;
    // Only the list of the user working here.
    if (inNumber != ABreakManager::GetCurrentUserID())
        return;
    debugger->fBreakManager.ReloadBreakList();
}

// For example, user 7 in the host database gets number 7, while another database, or a user number
// of 0, gets 1. Callers negate the result, so those lists have the resource numbers -7 and -1.
int32_t VDebugger::WatchesUserNumber() const
{
    const int32_t user = ABreakManager::GetCurrentUserID();
    return fDatabase != nullptr && fDatabase == db_GetHostDatabase() && user > 0 ? user : 1;
}

char** VDebugger::GetWatches()
{
    if (fWatchesRead)
        return fWatches;
    // Set before the attempt, so a missing store or list is remembered too: later calls return
    // null without looking again. The returned handle stays the debugger's, which frees it in
    // SetWatches or its destructor.
    fWatchesRead = true;
    CPseudoResContainer* store = fDatabase != nullptr ? fDatabase->GetFirstResourceContainer() : nullptr;
    if (store == nullptr)
        return nullptr;
    int16_t error = 0;
    fWatches = store->GetRes(kDebuggerWatchesResType, -WatchesUserNumber(), &error);
    return fWatches;
}

void VDebugger::SetWatches(char** inWatches, bool inStore)
{
    // The debugger takes over the new handle and frees the old one. Passing the handle it already
    // holds must not free it, since that same handle is kept and may be stored below.
    if (fWatches != nullptr && fWatches != inWatches)
        effhandle(fWatches);
    fWatches = inWatches;
    // Marks the list as known even when it is null, so GetWatches does not bring the stored list
    // back.
    fWatchesRead = true;
    // A null list is dropped in memory only; what was stored earlier stays as it is.
    if (!inStore || inWatches == nullptr || fDatabase == nullptr)
        return;
    if (CPseudoResContainer* store = fDatabase->GetFirstResourceContainer())
        (void)store->AddResData(*inWatches, int32_t(GetHandleSize(inWatches)), kDebuggerWatchesResType,
                                -WatchesUserNumber(), nullptr, nullptr,
                                true);   // a list that cannot be stored lives on here
}

void VDebugger::LoadSettings()
{
    fBreakManager.aReadBreakList(fDatabase);
    fBreakManager.aReadCatchList(fDatabase);
}

IInterpDebugContext* VDebugger::CreateDebugContext(VDBLanguageContext_interpreted* inContext)
{
    auto* context = new VDebugContext(this, inContext);
    // The list lets the debugger reach its contexts without owning them; a context takes itself
    // out through ForgetContext when it is destroyed.
    fContexts.push_back(context);
    return context;
}

void VDebugger::ArmContexts()
{
    for (VDebugContext* context : fContexts)
        context->UpdateCheckWord();
}

void VDebugger::ForgetContext(VDebugContext* inContext)
{
    fContexts.erase(std::remove(fContexts.begin(), fContexts.end(), inContext), fContexts.end());
}

// ---------------------------------------------------------------------------
// VDebugContext

VDebugContext::VDebugContext(VDebugger* inDebugger, VDBLanguageContext_interpreted* inContext)
    : fDebugger(inDebugger), fContext(inContext)
{
    if (fDebugger != nullptr)
        SetStopWord(fDebugger->GetBreakManager()->GetStopCountWord());
    UpdateCheckWord();
}

VDebugContext::~VDebugContext()
{
    fTracing = false;
    fArmedRuns = 0;
    SetCheckWord(false);
    // The context owns both window slots, shown and saved. HideDebugWindow moves a window from one
    // to the other, so no window is in both and each is deleted once.
    DisposeSavedTraceWindow();
    delete fShownWindow;
    if (fDebugger != nullptr)
        fDebugger->ForgetContext(this);
}

// Statements must be checked for any of three reasons: tracing, a catch that needs every
// statement, or at least one armed run. Code that changes one of them has to call this afterwards.
// With tracing off and one armed run, for example, the word stays on.
void VDebugContext::UpdateCheckWord()
{
    const bool catches = fDebugger != nullptr && fDebugger->GetBreakManager()->IsAnyCatchOfEveryStatement();
    SetCheckWord(fTracing || catches || fArmedRuns > 0);
}

void VDebugContext::DetachDebugger()
{
    // Both windows let go of the break list first, because the hidden one can still have marks
    // that follow it.
    for (VDebugWindowDelegate* window : {fShownWindow, fSavedWindow})
        if (window != nullptr)
            window->ForgetDebugger();
    // With this null, the context's own destructor no longer calls ForgetContext on a debugger
    // that is gone. The stop word came from that debugger's break manager, so it is cleared as
    // well.
    fDebugger = nullptr;
    SetStopWord(nullptr);
    fTracing = false;
    UpdateCheckWord();
}

void VDebugContext::ArmRun(cctLink* ioLink)
{
    VDebugContext* context = DebugContextOf(ioLink);
    // The flag in the link makes a run count once however often it is armed. Arming one run twice
    // raises fArmedRuns by 1, which matches the single decrement in LeaveCode.
    if (context == nullptr || ioLink->fArmed != 0)
        return;
    ioLink->fArmed = 1;
    ++context->fArmedRuns;
    context->UpdateCheckWord();
}

void VDebugContext::SetTracing(bool inTracing)
{
    fTracing = inTracing;
    UpdateCheckWord();
}

void VDebugContext::Trace(eTraceReason inReason, ATraceDesc* inCause)
{
    // After a Run with Shift the trace command is ignored and the flag stays set for the next one.
    // Any other reason passes and clears it below; EnterCode clears it for a new top-level run.
    if (inReason == eTraceReason_TraceCommand && fIgnoreTraceCommand)
        return;
    fIgnoreTraceCommand = false;
    SetTracing(true);
    if (inCause != nullptr)
        inCause->BuildTraceReasonString(fTraceReason);
    else
        fTraceReason = ReasonText(inReason);
}

int32_t VDebugContext::CodeIDOf(cctLink& ioLink) const
{
    VDBLanguageContext_interpreted* context = ioLink.fContext;
    const std::span<const AStackDesc> frames = context->GetFrames();
    // Only the innermost frame can be asked, since its descriptor and name are what is read below.
    // A link that is not on top gets 0, the number for unknown code.
    if (frames.empty() || frames.back().fLink != &ioLink)
        return 0;
    const AStackDesc& top = frames.back();
    if (top.fDescriptor != nullptr)
        return top.fDescriptor->GetMethodID();
    // RetainCodeOf returns a reference the caller must release; adopting it here does that at the
    // end of the function without adding another.
    VRefPtr<VCodeDescriptor> code = AdoptRef(RetainCodeOf(nullptr, top.MethodName()));
    const int32_t id = code ? code->GetMethodID() : 0;
    return id > 0 ? id : 0;
}

// Each result that is not null carries a reference for the caller, whether the given descriptor
// was retained or a new one was made. Without a descriptor, the name is tried first as a project
// method and then as a database method.
VCodeDescriptor* VDebugContext::RetainCodeOf(VCodeDescriptor* inDescriptor, const VString& inName) const
{
    if (inDescriptor != nullptr) {
        inDescriptor->Retain();
        return inDescriptor;
    }
    V8ZDatabase* database = fDebugger != nullptr ? fDebugger->GetDatabase() : nullptr;
    if (database == nullptr || inName.IsEmpty())
        return nullptr;
    if (const int32_t id = database->GetMethodIDFromName(inName); id > 0)
        return new VProjectMethodDesc(database, inName, id);
    // A database method runs under its path name ("onStartup", ...); one
    // the database does not number has no code to stop in.
    int32_t kind = 0;
    if (!VMethodPath::GetDatabaseMethodIndexFromPathName(inName, kind) ||
        database->GetDatabaseMethodID(int16_t(kind)) <= 0)
        return nullptr;
    return new VDatabaseMethodDesc(database, int16_t(kind));
}

void VDebugContext::EnterCode(cctLink& ioLink)
{
    // A top-level run of the process forgets a Run with Shift.
    if (ioLink.fContext->GetDepth() <= 1)
        fIgnoreTraceCommand = false;
    // The number is set even without a debugger. It must be there before the run is registered
    // with it, and IsDebuggingAllowed reads it from the link later.
    ioLink.fCodeID = CodeIDOf(ioLink);
    if (fDebugger == nullptr)
        return;
    ABreakManager* manager = fDebugger->GetBreakManager();
    manager->aRegisterCalc(fDebugger->GetDatabase(), ioLink.fCodeID, &ioLink);
    // A run that calls a caught command checks its statements.
    if (manager->IsAnyCatch() && manager->aCatchesInRun(&ioLink))
        ArmRun(&ioLink);
}

void VDebugContext::LeaveCode(cctLink& ioLink)
{
    if (fDebugger != nullptr)
        fDebugger->GetBreakManager()->aUnregisterCalc(&ioLink);
    // A run can end while still armed, for example after a step over on its last statement. Its
    // share of the count is given back here, with or without a debugger, or the check word would
    // stay on for the rest of the process.
    if (ioLink.fArmed != 0) {
        ioLink.fArmed = 0;
        --fArmedRuns;
        UpdateCheckWord();
    }
}

// The result says whether the statement keeps its stamp: on false, CheckStatement sets it to 0. A
// stamp of 0 means no mark, kStepOutMark is used up by one pass, other negative values are left
// alone, and a positive one is the number of a break.
bool VDebugContext::CheckBreakAndCatches(cctLink& ioLink, int16_t inStamp)
{
    if (fDebugger == nullptr)
        return true;
    ABreakManager* manager = fDebugger->GetBreakManager();
    // Catches are tested before the stamp is looked at, since they can apply to a statement that
    // has no mark at all.
    if (ACatchDesc* caught = manager->aTestCatches(&ioLink))
        Trace(eTraceReason_Catch, caught);
    if (inStamp == 0)
        return true;
    // Compared before the test for negative stamps, so the mark is used up whatever its sign.
    if (inStamp == kStepOutMark) {
        SetTracing(true);
        return false;
    }
    if (inStamp < 0)
        return true;
    ABreakDesc* desc = manager->FindBreak(inStamp);
    // The break was removed while its number stayed in the code; false clears the leftover stamp,
    // so the next pass does not search for it again.
    if (desc == nullptr)
        return false;
    // The stamp stays, so the break works again once it is enabled, without marking the code anew.
    if (desc->IsDisabled())
        return true;
    if (desc->IsConditionOK(&ioLink))
        Trace(eTraceReason_Break, desc);
    // An enabled temporary break goes the first time it is reached, whether or not its condition
    // held. Trace above reads the descriptor for the reason text, so it has to come before the
    // removal.
    if (desc->IsTemporary()) {
        manager->aRemoveBreak(int32_t(inStamp));
        return false;
    }
    return true;
}

void VDebugContext::CheckStatement(cctLink& ioLink, int16_t& ioStamp)
{
    if (!CheckBreakAndCatches(ioLink, ioStamp))
        ioStamp = 0;
    // The flag belongs to one run, so statements of called methods, even a recursive call of the
    // same method, do not see it. Tracing comes back at the next checked statement of the run that
    // was stepped, and must do so before the window call below.
    if (ioLink.fStepOver != 0) {
        ioLink.fStepOver = 0;
        SetTracing(true);
    }
    ShowDebugWindowIfNecessary(ioLink);
}

bool VDebugContext::IsDebuggingAllowed(const cctLink* inLink) const
{
    // The database of the running code: its descriptor's, else the
    // debugger's.
    V8ZDatabase* database = fDebugger != nullptr ? fDebugger->GetDatabase() : nullptr;
    const std::span<const AStackDesc> frames = fContext->GetFrames();
    const AStackDesc* top = frames.empty() ? nullptr : &frames.back();
    // If another run is on top, its descriptor says nothing about the asked link, so the
    // debugger's database decides.
    if (inLink != nullptr && top != nullptr && top->fLink != inLink)
        top = nullptr;
    if (top != nullptr && top->fDescriptor != nullptr && top->fDescriptor->GetDatabase() != nullptr)
        database = top->fDescriptor->GetDatabase();
    const cctLink* link = inLink != nullptr ? inLink : top != nullptr ? top->fLink : nullptr;
    // Without a link the question is asked for code number 0; without a database the answer is no.
    return database != nullptr && database->IsDebuggerAllowed(link != nullptr ? link->fCodeID : 0);
}

bool VDebugContext::CanTrace() const { return IsDebuggingAllowed(nullptr); }

void VDebugContext::ShowDebugWindowIfNecessary(cctLink& ioLink)
{
    if (!fTracing) {
        if (fShownWindow != nullptr)
            HideDebugWindowIfIdle();
        return;
    }
    // Only code of a database that allows it stops.
    if (!IsDebuggingAllowed(&ioLink)) {
        HideDebugWindowIfIdle();
        return;
    }
    // Code that runs with language errors silenced never stops.
    const V8ZTaskConcrete* process = GetCurrent8ZTask();
    if (process != nullptr && process->GetSilentSectionCount() > 0) {
        HideDebugWindowIfIdle();
        return;
    }
    ShowDebugWindow(&ioLink);
    // The user may have aborted during the stop. An error that is already set is kept and not
    // replaced.
    if (ioLink.fContext->IsAborting() && ioLink.fContext->GetError() == 0)
        ioLink.fContext->SetError(-1000);
}

void VDebugContext::ShowDebugWindow(cctLink* inLink)
{
    // No stop inside a stop (code run by the window itself).
    if (fInTraceWindow)
        return;
    // While this is set, the idle check also leaves the window alone.
    fInTraceWindow = true;
    tracewindow(inLink);
    fInTraceWindow = false;
}

void VDebugContext::HideDebugWindow()
{
    if (fShownWindow == nullptr)
        return;
    // A window in its loop is still in use by tracewindow further up the call stack, so it is only
    // told to end its loop; it stays in the shown slot.
    if (fShownWindow->IsRunningLoop()) {
        fShownWindow->CancelDialog();
        return;
    }
    // One saved window is kept at most, so the older one goes before the slot is filled again.
    delete fSavedWindow;
    fSavedWindow = fShownWindow;
    fShownWindow = nullptr;
    fSavedWindow->Hide();
}

void VDebugContext::HideDebugWindowIfIdle()
{
    if (fShownWindow == nullptr || fShownWindow->IsRunningLoop() || fInTraceWindow)
        return;
    // A window whose loop ended at 10000 ms still shows at 13000 and is hidden by the first check
    // from 13001 on. Steps that follow each other quickly therefore keep it on screen.
    if (VTaskMgr::GetMilliseconds() - fShownWindow->GetLastLoopEnd() > kIdleHideMs)
        HideDebugWindow();
}

void VDebugContext::DisposeSavedTraceWindow()
{
    delete fSavedWindow;
    fSavedWindow = nullptr;
}

void VDebugContext::DoStepOver()
{
    // The stopped run goes on without stopping in what its statement calls;
    // its next statement (or its end) turns tracing on again.
    const std::span<const AStackDesc> frames = fContext->GetFrames();
    cctLink* top = frames.empty() ? nullptr : frames.back().fLink;
    // A current line past the last one means that the run stands at its end, with no statement
    // left to step over. Tracing then stays on, so the next statement checked in the process can
    // stop.
    if (top == nullptr || top->fCurrentLine > top->fLineCount)
        return;
    top->fStepOver = 1;
    // Switching tracing off could also switch the check word off, and the step-over flag would
    // never be read. The armed run keeps the checks going.
    ArmRun(top);
    SetTracing(false);
}

void VDebugContext::DoStepOut()
{
    const std::span<const AStackDesc> frames = fContext->GetFrames();
    // The outermost run has no caller to stop in, so a step out there simply lets the process run
    // on.
    if (frames.size() >= 2) {
        cctLink* caller = frames[frames.size() - 2].fLink;
        if (caller != nullptr && caller->fLines != nullptr) {
            const int32_t next = caller->fCurrentLine + 1;
            if (caller->fCurrentLine < 32767 && next <= caller->fLineCount) {
                calcrec** handle = (*caller->fLines)[next - 1];
                if (handle != nullptr && *handle != nullptr) {
                    (*handle)->breakMarker = kStepOutMark;
                    // The mark is noticed only if the caller's statements are checked, so the
                    // caller is armed before tracing goes off below.
                    ArmRun(caller);
                }
            } else if (next == caller->fLineCount + 1) {
                caller->fEndStamp = kStepOutMark;
                ArmRun(caller);
            }
        }
    }
    SetTracing(false);
}

void VDebugContext::DoAbort()
{
    // Tracing goes off first, so that code which still runs during the abort does not open the
    // window again by an old trace. Once the stop returns, ShowDebugWindowIfNecessary sees the
    // abort and sets the error.
    SetTracing(false);
    fContext->Abort(false);
}

AStack VDebugContext::GetStack() const { return AStack(*fContext); }

std::vector<VDebugFrame> VDebugContext::GetCallChain() const
{
    std::vector<VDebugFrame> chain;
    for (const AStackDesc& desc : fContext->GetFrames()) {
        VDebugFrame frame;
        frame.fMethodName = desc.MethodName();
        frame.fLink = desc.fLink;
        frame.fFrameID = desc.fFrameID;
        frame.fLine = desc.fLink != nullptr ? desc.fLink->fCurrentLine : 0;
        chain.push_back(frame);
    }
    return chain;
}

// ---------------------------------------------------------------------------
// The stop

void tracewindow(cctLink* inLink)
{
    VDebugContext* context = DebugContextOf(inLink);
    if (context == nullptr)
        return;
    // A process that is being ended must not start to wait for a user's command.
    if (VTask* task = VTask::GetCurrent(); task != nullptr && task->IsDying())
        return;
    VDBLanguageContext_interpreted* language = context->GetLanguageContext();
    VDebugWindowDelegate* window = VDebugWindowDelegate::Show(context, language, inLink);
    if (window == nullptr)
        return;
    // Resume has to come before the loop: it makes IsRunningLoop true, and by that HideDebugWindow
    // knows to cancel the loop and not to put away a window in use. RunEventLoop then holds the
    // process here until a command ends the stop.
    window->Resume();
    window->RunEventLoop();
    window->Suspend();
}
