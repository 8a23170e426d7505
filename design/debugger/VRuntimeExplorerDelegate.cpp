// The runtime explorer window: its process menu, the watch page and its
// timer, the break point and catch pages with their buttons, the abort and
// trace of a process by number, and the one window of the application.
#include "design/debugger/VRuntimeExplorerDelegate.h"

#include <atomic>
#include <new>
#include <string>

#include "database/V8ZDatabase.h"
#include "database/V8ZDatabaseAccess.h"
#include "design/debugger/VDebugger.h"
#include "forms/drawing/ATreeView_Mac.h"
#include "forms/runtime/VDataEntry.h"
#include "interpreter/processes/V8ZProcesses.h"
#include "interpreter/processes/V8ZTask.h"
#include "interpreter/processes/V8ZTaskManager.h"
#include "interpreter/context/VDBLanguageContext_interpreted.h"
#include "opening/dialogs/V8ZDatabase_dial8z.h"
#include "opening/dialogs/V8ZDialogDatabase.h"
#include "opening/events/V8ZApplicationEvents.h"
#include "opening/services/V8ZDatabaseClosing.h"
#include "platform/core/VError.h"
#include "platform/gui/VFrame.h"
#include "platform/ipc/VTask.h"
#include "values/VLocalizedStrings.h"
#include "values/calling/VCommandParams.h"
#include "values/calling/VDialogPresenter.h"

using namespace ovak;

// Runs the application's single modeless window that shows watched values, break points and
// catches of the running processes. Show makes a delegate holding three list models, each tied to
// a tree in the delegate's own frame, and the dialog calls the delegate back as it loads, turns
// pages, takes user actions and closes. The trees' rows reach the dialog's objects as text, so a
// change to a list shows only once PublishLists has run. ShowPage opens the same window in a
// process of its own with its own event loop. This static pointer marks the open window for both
// ways in, until DoDialogClosed clears it.
V8ZDialog* VRuntimeExplorerDelegate::sDialog = nullptr;
// The page the next window opens on. It outlives the delegate, which is deleted with its dialog:
// DoDialogWillClose stores the last page here, and ShowPage overwrites it with the page asked for.
int32_t VRuntimeExplorerDelegate::sPage = 1;

namespace {

constexpr VRect kRtxListRect{0, 0, 400, 400};
// The command a new catch stops on; the developer edits its label.
constexpr int16_t kRtxNewCatchCommand = 41;

// The form's object names. They serve both to fill and enable the objects and to recognise the
// action names in DoUserAction, so a name changed here must change in the form too.
const VString kRtxWatches("xWatches"), kRtxBreaks("xBreaks"), kRtxCatches("xCatches"),
    kRtxProcessMenu("ar_ProcessName"), kRtxRefresh("vRefreshRate"), kRtxProcessNumber("vProcessNumber"),
    kRtxToggleBreak("bToggleBreak"), kRtxDeleteBreak("bDeleteBreak"), kRtxDeleteAllBreaks("bDeleteAllBreak"),
    kRtxAddCatch("bAddCatch"), kRtxToggleCatch("bToggleCatch"), kRtxDeleteCatch("bDeleteCatch"),
    kRtxDeleteAllCatches("bDeleteAllCatch"), kRtxAbortProcess("bAbortProcess"), kRtxTraceProcess("bTraceProcess");

// Null until a check is installed, and OpenStatWindow treats null as a refusal.
bool (*sRtxAllowed)() = nullptr;

// The outlines of the three lists (the watch list tells of its deleted rows).
constexpr uint32_t kListStyle = kTVStyle_TwoColumns | kTVStyle_Selectable | kTVStyle_Editable | kTVStyle_Icons;

VString rtx_Radio(int32_t inPage)
{
    // Page 3 gives "RTI_RadioBtn3", so the form's buttons must be numbered like its pages.
    VString name("RTI_RadioBtn");
    name.AppendString(VString(std::to_string(inPage).c_str()));
    return name;
}

// A string of the application's lists, or the English text without them.
VString rtx_Text(int inList, int inIndex, const char* inFallback)
{
    VString text;
    gs(text, inList, inIndex);
    return text.IsEmpty() ? VString(inFallback) : text;
}

VDebugger* rtx_Debugger(V8ZDatabase* inDatabase) { return VDebugger::ForDatabase(inDatabase); }

// The live process of that number, retained, or null.
VRefPtr<V8ZTaskConcrete> rtx_Process(int32_t inNumber)
{
    // A process that has ended can still be met in the walk, so the number alone is not enough.
    // The reference returned keeps the process object in existence while the caller works with it.
    for (V8ZTaskIterator it; it.GetTask() != nullptr; it.Next())
        if (it.GetTask()->GetNumber() == inNumber && it.GetTask()->IsAlive())
            return VRefPtr<V8ZTaskConcrete>(it.GetTask());
    return {};
}

}   // namespace

void SetRuntimeExplorerAllowedCheck(bool (*inCheck)()) { sRtxAllowed = inCheck; }

void OpenStatWindow(bool inFloating)
{
    if (sRtxAllowed == nullptr || !sRtxAllowed())
        return;
    VRuntimeExplorerDelegate::Show(db_GetHostDatabase(), inFloating);
}

void CloseStatWindow() { VRuntimeExplorerDelegate::Close(); }

void traceProcess(int32_t inProcess)
{
    VRefPtr<V8ZTaskConcrete> process = rtx_Process(inProcess);
    VDBLanguageContext_interpreted* context =
        process ? VDBLanguageContext_interpreted::From(process->GetLanguageContext()) : nullptr;
    // A process without an interpreted context, or without a debug context, is left alone and the
    // caller is told nothing.
    if (context == nullptr || context->GetDebugContext() == nullptr)
        return;
    context->GetDebugContext()->Trace(eTraceReason_Request);
}

VRuntimeExplorerDelegate::VRuntimeExplorerDelegate(V8ZDatabase* inDatabase)
    : fDatabase(inDatabase), fFrame(std::make_unique<VFrame>(kRtxListRect)), fBreaks(rtx_Debugger(inDatabase)),
      fCatches(rtx_Debugger(inDatabase)), fWatches(kWatchView_Icons | kWatchView_Writable, false)
{
    // The trees get the addresses of the list models as callback data, so the models must stay
    // where they are as long as the trees exist. The cast hands over the base class whose
    // TreeCallBack is used.
    fBreaksTree.reset(ATreeView_Mac::Create(fFrame.get(), nullptr, kRtxListRect, 0.5, kListStyle,
                                            &VTraceListViewDelegate::TreeCallBack,
                                            static_cast<VTraceListViewDelegate*>(&fBreaks), nullptr));
    fCatchesTree.reset(ATreeView_Mac::Create(fFrame.get(), nullptr, kRtxListRect, 0.5, kListStyle,
                                             &VTraceListViewDelegate::TreeCallBack,
                                             static_cast<VTraceListViewDelegate*>(&fCatches), nullptr));
    fWatchesTree.reset(ATreeView_Mac::Create(fFrame.get(), nullptr, kRtxListRect, 0.5,
                                             kListStyle | kTVStyle_SendDeleted, &VWatchViewDelegate::TreeCallBack,
                                             &fWatches, nullptr));
    // The link goes both ways: the trees know their models from creation, and the models learn
    // their trees here, before any page can be opened or synchronized.
    fBreaks.SetTree(fBreaksTree.get());
    fCatches.SetTree(fCatchesTree.get());
    fWatches.SetTree(fWatchesTree.get());
}

VRuntimeExplorerDelegate::~VRuntimeExplorerDelegate()
{
    // The trees go first, while the models their callbacks point to and the frame they were made
    // in still exist. The watch tree in particular reports its deleted rows. Doing it in the body
    // makes this hold whatever order the members are declared in.
    fBreaksTree.reset();
    fCatchesTree.reset();
    fWatchesTree.reset();
}

void VRuntimeExplorerDelegate::Show(V8ZDatabase* inDatabase, bool inFloating)
{
    // With a window already open, the database and the floating choice of this call are ignored.
    if (sDialog != nullptr) {
        (void)sDialog->Show();
        return;
    }
    if (gDatabase_dial8z == nullptr)
        return;
    auto* delegate = new VRuntimeExplorerDelegate(inDatabase);
    V8ZDialog* dialog = V8ZDialog::Create(gDatabase_dial8z, VString("RUNTIME_EXPLORER"), delegate, nullptr);
    // No dialog took the delegate, so it is deleted here. Once a dialog exists, DoDialogDestroyed
    // does that instead.
    if (dialog == nullptr) {
        delete delegate;
        return;
    }
    // Set before the window is shown, because Close and DoDialogClosed work through this pointer,
    // also when showing fails below.
    sDialog = dialog;
    VString title;
    if (inDatabase != nullptr)
        inDatabase->GetName(title, true);
    title.AppendString(VString(" - "));
    title.AppendString(rtx_Text(1094, 1, "Runtime Explorer"));
    dialog->SetWindowTitle(title);
    const int32_t page = sPage;
    // A page is turned only when it differs from the one the dialog starts on. With both at 1
    // nothing is turned, which is why the opening work of page 1 is done by hand at the end.
    if (page != dialog->GetPage())
        dialog->GotoPage(page);
    if (!dialog->Show(inFloating ? V8ZDialog::kWindow_Palette : V8ZDialog::kWindow_Editor, 64) || dialog->IsDone()) {
        // Nobody shows it (headless: the dialog was only logged).
        Close();
        return;
    }
    // Fills the watch list and starts its timer. The page is asked for again because showing the
    // window may have run code that turned it.
    if (page == 1 && dialog->GetPage() == 1)
        delegate->DoDialogPageOpened(dialog, 1);
}

namespace {

// The process of a window opened for the debugger's buttons (0: none), the
// database it shows, and the page asked of it since (0: none).
std::atomic<int32_t> sRtxProcess{0};
// Atomic because ShowPage stores it from the caller's process while the window's process reads it.
std::atomic<int32_t> sRtxAskedPage{0};
// Set by ShowPage before it starts the process, which reads it when opening the window.
V8ZDatabase* sRtxDatabase = nullptr;

// Opens the window and runs its events until it closes or the process is
// asked to end (the application quits).
void rtx_WindowProcess(V8ZTaskConcrete*, IRefCountable*)
{
    // Shown from inside the new process, so that the window and the loop that serves it belong
    // together. If no window results, the loop below does not run at all.
    VRuntimeExplorerDelegate::Show(sRtxDatabase, false);
    VTask* self = VTask::GetCurrent();
    while (self != nullptr && self->GetState() <= TS_RUNNING && VRuntimeExplorerDelegate::GetOpenDialog() != nullptr) {
        // Asked again: the window comes to the front. Its page stays, for
        // its own page buttons to turn (a page turned outside the window's
        // events would not be drawn).
        if (sRtxAskedPage.exchange(0) != 0)
            (void)VRuntimeExplorerDelegate::GetOpenDialog()->Show();
        {
            V8ZEventScope scope;
            // A wait that yields no event still lets the loop go round, so the process state, a
            // new request and the idle work get their turn.
            if (V8ZEvent* event = scope.WaitNext8ZEvent(6))
                (void)drivesaisie(nullptr, event);
        }
        IdleModelessDialogs();
    }
    // Needed when the loop ended because the process must end while the window is open. When the
    // user closed the window, this does nothing.
    VRuntimeExplorerDelegate::Close();
    IdleModelessDialogs();
    // Comes last, so that ShowPage does not start another process while this one is still closing
    // its window.
    sRtxProcess.store(0);
}

}   // namespace

void VRuntimeExplorerDelegate::ShowPage(V8ZDatabase* inDatabase, int32_t inPage)
{
    if (inPage < 1 || inPage > 4)
        return;
    // The window belongs to the running process, so only a request is left for its loop to pick
    // up.
    if (sRtxProcess.load() != 0) {
        sRtxAskedPage.store(inPage);
        return;
    }
    // A window the application's command opened stays where it is.
    if (sDialog != nullptr)
        return;
    // The page and the database must both be in place before the process starts, since its first
    // act is to read them. Asking for page 3 makes Show turn to page 3.
    sPage = inPage;
    sRtxDatabase = inDatabase;
    int32_t number = 0;
    // On failure the error is dropped and the number stays 0, so a later call can try again.
    if (New8ZTask(&rtx_WindowProcess, 0, rtx_Text(1094, 1, "Runtime Explorer"), 0, nullptr, nullptr, &number))
        sRtxProcess.store(number);
    else
        VErrorContext::Current().Clear();
}

void VRuntimeExplorerDelegate::Close()
{
    V8ZDialog* dialog = sDialog;
    // Closing without a window does nothing, so callers need not ask first.
    if (dialog == nullptr)
        return;
    // DoDialogClosed gives the window's count back.
    dialog->Close(false);
}

// ---------------------------------------------------------------------------
// The two method bodies of the dialog's database

void VRuntimeExplorerDelegate::AbortProcess(int32_t inProcess)
{
    // Zero and negative numbers are ignored here, whereas TraceProcess takes 0 as the current
    // process.
    if (inProcess > 0)
        (void)aborttask_async(inProcess);
}

void VRuntimeExplorerDelegate::TraceProcess(int32_t inProcess)
{
    // Called with 0 from process 5, this traces process 5.
    if (inProcess == 0)
        if (V8ZTaskConcrete* current = GetCurrent8ZTask())
            inProcess = current->GetNumber();
    traceProcess(inProcess);
}

// Takes the process number from the first parameter of the method call, as its trace counterpart
// does.
void VRuntimeExplorerDelegate::C_PROCESS_ABORT(runtime8zLink* ioLink) { AbortProcess(GetLongParam(ioLink, 1)); }

void VRuntimeExplorerDelegate::C_PROCESS_TRACE(runtime8zLink* ioLink) { TraceProcess(GetLongParam(ioLink, 1)); }

// ---------------------------------------------------------------------------
// The dialog

void VRuntimeExplorerDelegate::DoDialogLoaded(V8ZDialog* inDialog)
{
    // Ties the two method names to the static functions, so a call of either in the dialog's
    // database reaches this class.
    if (gDatabase_dial8z != nullptr) {
        gDatabase_dial8z->RegisterProjectMethodPatch(VString("C_PROCESS_ABORT"), &C_PROCESS_ABORT);
        gDatabase_dial8z->RegisterProjectMethodPatch(VString("C_PROCESS_TRACE"), &C_PROCESS_TRACE);
    }
    RefreshWatchableProcesses(inDialog);
    inDialog->SetTitle(kRtxBreaks, false, rtx_Text(852, 21, "Break points"));
    inDialog->SetTitle(kRtxCatches, false, rtx_Text(852, 24, "Catch commands"));
    inDialog->SetTitle(kRtxWatches, false, rtx_Text(852, 19, "Categories"));
    // The timer gets fRefresh as it is, while the object shows a sixtieth of it: 120 appears as 2.
    inDialog->SetLong(kRtxRefresh, fRefresh / 60);
}

void VRuntimeExplorerDelegate::RefreshWatchableProcesses(V8ZDialog* inDialog)
{
    std::vector<VString> names;
    // Filled in step with the names, so menu position n stands for fProcesses[n - 1]. DoUserAction
    // relies on this.
    fProcesses.clear();
    for (V8ZTaskIterator it; it.GetTask() != nullptr; it.Next()) {
        V8ZTaskConcrete* process = it.GetTask();
        VDBLanguageContext_interpreted* context = VDBLanguageContext_interpreted::From(process->GetLanguageContext());
        const bool preemptive = context != nullptr && context->IsPreemptive();
        // Preemptive and ended processes are left out, and so are those without an interpreted
        // context. The watched process is excepted from the last rule, so it does not drop out of
        // the menu merely because it has no context at the moment.
        if (preemptive || !process->IsAlive() || (context == nullptr && process->GetNumber() != fWatched))
            continue;
        names.push_back(process->GetName());
        fProcesses.push_back(process->GetNumber());
    }
    inDialog->SetTextArray(kRtxProcessMenu, names);
    if (fProcesses.empty())
        return;
    // While the watched process is still listed, only the menu selection is restored and the watch
    // list is not touched.
    for (size_t i = 0; i < fProcesses.size(); ++i) {
        if (fProcesses[i] == fWatched) {
            inDialog->SetArraySelection(kRtxProcessMenu, int32_t(i) + 1);
            return;
        }
    }
    // The watched process is gone, so the first one listed takes its place: with 3 and 5 listed
    // and 9 watched, 3 becomes the watched one at position 1.
    fWatched = fProcesses.front();
    inDialog->SetArraySelection(kRtxProcessMenu, 1);
    // Looked up afresh, as the process may have ended since the walk. The watch list then gets a
    // null context.
    VRefPtr<V8ZTaskConcrete> process = rtx_Process(fWatched);
    fWatches.SetTaskID(fWatched);
    fWatches.SetLanguageContext(process ? process->GetLanguageContext() : nullptr);
}

void VRuntimeExplorerDelegate::DoDialogWillShow(V8ZDialog* inDialog)
{
    // Compiled code has no break points or catches to show.
    const bool compiled = fDatabase != nullptr && fDatabase->IsCompiled();
    inDialog->SetEnabled(rtx_Radio(3), false, !compiled);
    inDialog->SetEnabled(rtx_Radio(4), false, !compiled);
    // These four act on a selected row, so they stay disabled until a page opening or a selection
    // change finds one.
    for (const VString& name : {kRtxToggleBreak, kRtxDeleteBreak, kRtxToggleCatch, kRtxDeleteCatch})
        inDialog->SetEnabled(name, false, false);
    ABreakManager* manager = fBreaks.GetBreakManager();
    inDialog->SetEnabled(kRtxDeleteAllBreaks, false, manager != nullptr && manager->IsAnyBreak());
    inDialog->SetEnabled(kRtxDeleteAllCatches, false, manager != nullptr && manager->IsAnyCatch());
}

void VRuntimeExplorerDelegate::EnableDisableBreaks(V8ZDialog* inDialog, int32_t inDeleted)
{
    // A count of 1 or more says the selected row was just removed. The tree may still report it
    // until the lists are synchronized, so the selection is not asked. An ID of 0 means no row is
    // selected.
    const bool selected = inDeleted < 1 && fBreaks.GetSelectedBreakID(nullptr) != 0;
    inDialog->SetEnabled(kRtxToggleBreak, false, selected);
    inDialog->SetEnabled(kRtxDeleteBreak, false, selected);
    ABreakManager* manager = fBreaks.GetBreakManager();
    // Deleting all depends on what the manager holds, not on the selection.
    inDialog->SetEnabled(kRtxDeleteAllBreaks, false, manager != nullptr && manager->IsAnyBreak());
}

void VRuntimeExplorerDelegate::EnableDisableCatches(V8ZDialog* inDialog, int32_t inDeleted)
{
    const bool selected = inDeleted < 1 && fCatches.GetSelectedCatchID(nullptr) != 0;
    inDialog->SetEnabled(kRtxToggleCatch, false, selected);
    inDialog->SetEnabled(kRtxDeleteCatch, false, selected);
    ABreakManager* manager = fCatches.GetBreakManager();
    inDialog->SetEnabled(kRtxDeleteAllCatches, false, manager != nullptr && manager->IsAnyCatch());
}

void VRuntimeExplorerDelegate::SynchronizeLists()
{
    (void)fBreaks.DoSynchronize(nullptr);
    (void)fCatches.DoSynchronize(nullptr);
}

void VRuntimeExplorerDelegate::PublishLists(V8ZDialog* inDialog)
{
    // The texts are copies of the trees' rows at this moment, so every path that changes a tree
    // has to end here.
    inDialog->SetString(kRtxWatches, ListRowsText(fWatchesTree.get()), true);
    inDialog->SetString(kRtxBreaks, ListRowsText(fBreaksTree.get()), true);
    inDialog->SetString(kRtxCatches, ListRowsText(fCatchesTree.get()), true);
}

void VRuntimeExplorerDelegate::DoDialogPageOpened(V8ZDialog* inDialog, int32_t inPage)
{
    // The buttons are set one by one: page 3 gives 0, 0, 1, 0.
    for (int32_t page = 1; page <= 4; ++page)
        inDialog->SetLong(rtx_Radio(page), page == inPage ? 1 : 0);
    // Only page 1 starts the timer, as watched values change without any user action. Page 2 has
    // no list of its own to open.
    switch (inPage) {
        case 1:
            fWatches.FillWithCategories();
            (void)inDialog->StartDelegateTimer(fRefresh);
            break;
        case 3:
            fBreaks.DoPageOpened(nullptr);
            EnableDisableBreaks(inDialog, 0);
            break;
        case 4:
            fCatches.DoPageOpened(nullptr);
            EnableDisableCatches(inDialog, 0);
            break;
        default:
            break;
    }
    PublishLists(inDialog);
}

void VRuntimeExplorerDelegate::DoDialogPageClosed(V8ZDialog* inDialog, int32_t inPage)
{
    // Stopped whichever page closes. Page 1 starts it again when it is next opened.
    inDialog->StopDelegateTimer();
    if (inPage == 3)
        fBreaks.DoPageClosed(nullptr);
    else if (inPage == 4)
        fCatches.DoPageClosed(nullptr);
}

void VRuntimeExplorerDelegate::DoDialogDelegateTimer(V8ZDialog* inDialog)
{
    fWatches.UpdateContents(false);
    if (ATreeView_Mac* tree = fWatches.GetTree())
        tree->InvalView();
    // Published after the update, so the window shows the values of this tick and not those of the
    // last one.
    PublishLists(inDialog);
}

void VRuntimeExplorerDelegate::DoObjectSelectionChanged(V8ZDialog* inDialog, VFormObject*)
{
    if (inDialog->GetPage() == 3)
        EnableDisableBreaks(inDialog, 0);
    else if (inDialog->GetPage() == 4)
        EnableDisableCatches(inDialog, 0);
}

void VRuntimeExplorerDelegate::DoUserAction(V8ZDialog* inDialog, VFormObject*, const VString& inActionName)
{
    // One manager holds both the break points and the catches. Without it the branches that need
    // it are passed over, while adding a catch goes through fCatches.
    ABreakManager* manager = fBreaks.GetBreakManager();
    auto is = [&](const VString& inName) { return inActionName.EqualToString(inName, true); };
    for (int32_t page = 1; page <= 4; ++page)
        if (is(rtx_Radio(page))) {
            // Returns at once because opening a page publishes the lists itself.
            inDialog->GotoPage(page);
            return;
        }
    if (manager != nullptr && is(kRtxToggleBreak)) {
        manager->aToggleBreak(fBreaks.GetSelectedBreakID(nullptr));
    } else if (manager != nullptr && is(kRtxDeleteBreak)) {
        manager->aRemoveBreak(fBreaks.GetSelectedBreakID(nullptr));
        // The 1 disables the row buttons, since the removed row leaves the tree only in
        // SynchronizeLists below. The catches keep their own selection and pass 0.
        EnableDisableBreaks(inDialog, 1);
        EnableDisableCatches(inDialog, 0);
    } else if (manager != nullptr && is(kRtxDeleteAllBreaks)) {
        manager->aRemoveAllBreaks();
        EnableDisableBreaks(inDialog, 0);
        EnableDisableCatches(inDialog, 0);
    } else if (is(kRtxAddCatch)) {
        (void)fCatches.AddNewCatch(nullptr, kRtxNewCatchCommand);
        EnableDisableBreaks(inDialog, 0);
        EnableDisableCatches(inDialog, 0);
    } else if (manager != nullptr && is(kRtxToggleCatch)) {
        manager->aToggleCatch(fCatches.GetSelectedCatchID(nullptr));
    } else if (manager != nullptr && is(kRtxDeleteCatch)) {
        manager->aRemoveCatch(fCatches.GetSelectedCatchID(nullptr));
        EnableDisableBreaks(inDialog, 0);
        EnableDisableCatches(inDialog, 1);
    } else if (manager != nullptr && is(kRtxDeleteAllCatches)) {
        manager->aRemoveAllCatches();
        EnableDisableBreaks(inDialog, 0);
        EnableDisableCatches(inDialog, 0);
    } else if (is(kRtxProcessMenu)) {
        const int32_t position = inDialog->GetArraySelection(kRtxProcessMenu);
        // Menu positions start at 1. With processes 3, 5 and 8, position 2 gives 5, while position
        // 0 or 4 gives 0.
        const int32_t number =
            position >= 1 && size_t(position) <= fProcesses.size() ? fProcesses[size_t(position - 1)] : 0;
        VRefPtr<V8ZTaskConcrete> process = rtx_Process(number);
        // The menu may be older than the process's end. In that case the old watch stays and the
        // user is told.
        if (process) {
            fWatched = number;
            // The number and the context must change together, and before the update, or the list
            // would be filled from the process watched before.
            fWatches.SetTaskID(number);
            fWatches.SetLanguageContext(process->GetLanguageContext());
            fWatches.UpdateContents(true);
        } else if (I8ZDialogPresenter* presenter = I8ZDialogPresenter::Current()) {
            (void)presenter->InterceptDialog(rtx_Text(540, 1, "This process no longer exists."));
        }
    } else if (is(kRtxAbortProcess)) {
        AbortProcess(inDialog->GetLong(kRtxProcessNumber));
    } else if (is(kRtxTraceProcess)) {
        TraceProcess(inDialog->GetLong(kRtxProcessNumber));
    }
    // The trees are brought in line with the manager first, and their rows are published last. The
    // other way round, the window would show the rows from before the action.
    SynchronizeLists();
    // Picks up processes that started or ended meanwhile, which may also move the watch to the
    // first process listed.
    if (inDialog->GetPage() == 1)
        RefreshWatchableProcesses(inDialog);
    PublishLists(inDialog);
}

void VRuntimeExplorerDelegate::DoDialogWillClose(V8ZDialog* inDialog)
{
    // Read while the dialog still has its page, for the next window to open on.
    sPage = inDialog->GetPage();
    inDialog->StopDelegateTimer();
    // Both lists are closed, whichever page is showing.
    fBreaks.DoPageClosed(nullptr);
    fCatches.DoPageClosed(nullptr);
}

void VRuntimeExplorerDelegate::DoDialogClosed(V8ZDialog* inDialog)
{
    // Only the registered dialog is released, and clearing the pointer keeps a second call from
    // releasing it again.
    if (sDialog != inDialog)
        return;
    // Cleared before the release, which may destroy the dialog and with it this delegate. No
    // member may be used after the release.
    sDialog = nullptr;
    inDialog->Release();
}

// Ends the life that began with new in Show, so a delegate must not be created on the stack or
// owned elsewhere.
void VRuntimeExplorerDelegate::DoDialogDestroyed(V8ZDialog*) { delete this; }

IListViewDelegate* VRuntimeExplorerDelegate::GetListViewDelegate(V8ZDialog*, const VString& inObject,
                                                                 uint32_t& outOptions)
{
    // Set before the name is looked at, so an unknown object gets these options along with a null
    // delegate.
    outOptions = kListStyle;
    if (inObject.EqualToString(kRtxWatches, true)) {
        // The same styles as the constructor gives the watch tree, so both report deleted rows to
        // fWatches.
        outOptions |= kTVStyle_SendDeleted;
        return &fWatches;
    }
    if (inObject.EqualToString(kRtxBreaks, true))
        return static_cast<VTraceListViewDelegate*>(&fBreaks);
    if (inObject.EqualToString(kRtxCatches, true))
        return static_cast<VTraceListViewDelegate*>(&fCatches);
    return nullptr;
}
