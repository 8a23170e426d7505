// The time of a data entry and its process: the idle turn (the objects'
// idle work, held mouse buttons, the form timer), the messages of workers
// and outside calls, and the data entries of a process (modal and modeless
// dialogs, the dialog loop of the window stack, the waits for them).
#include "forms/runtime/detail/VDataEntryShared.h"
#include "forms/runtime/VDataEntry.h"
#include "platform/gui/VSystem.h"
#include "forms/objects/VFormPluginArea.h"
#include "forms/objects/VFormEventCodes.h"
#include "forms/runtime/VEntryCycleMarks.h"
#include "platform/gui/VToolTip.h"
#include "forms/runtime/detail/VFormObject_Subform.h"
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <cstdio>
#include <string>
#include <cmath>
#include <functional>
#include <cstdlib>
#include <limits>
#include <utility>
#include <vector>
#include "database/V8ZDatabase.h"
#include "database/VDBVirtualNames.h"
#include "database/VDB8ZTableProxy.h"
#include "database/VDBTableContext.h"
#include "database/dbdefinition.h"
#include "values/VLocalizedStrings.h"
#include "designlists/VTreeMenu.h"
#include "forms/actions/V8ZActionManager.h"
#include "interpreter/run/V8ZTaskLanguageBridge.h"
#include "interpreter/processes/V8ZTask.h"
#include "interpreter/processes/V8ZWorker.h"
#include "interpreter/context/VDBLanguageContext_interpreted.h"
#include "opening/dialogs/VSpellCheckerDialog.h"
#include "opening/dialogs/VStandardDialogs.h"
#include "opening/menus/V8ZToolbar.h"
#include "opening/menus/VMenuBarControllers.h"
#include "opening/windows/V8ZWindowServices.h"
#include "security/V8ZCurrentUser.h"
#include "security/VAppSecurity.h"
#include "forms/runtime/IEntryListBox.h"
#include "forms/runtime/detail/VFormListContext.h"
#include "forms/objects/framed/VFormObject_WebView.h"
#include "forms/objects/framed/VFromObject_StaticPicture.h"
#include "forms/objects/framed/detail/VFormFrame_Base.h"
#include "forms/objects/framed/VFormObject_Chooser.h"
#include "forms/objects/framed/VFormObject_Tree.h"
#include "forms/actions/detail/StdActionURL.h"
#include "forms/drawing/detail/V8ZNSView.h"
#include "forms/model/VJSONForm.h"
#include "forms/objects/detail/VFormObject.h"
#include "forms/objects/VFormObject_listView.h"
#include "forms/runtime/IEntryStyledArea.h"
#include "forms/runtime/VFormDragDrop.h"
#include "forms/runtime/detail/VFormSplitters.h"
#include "forms/runtime/detail/VEntryPrinting.h"
#include "forms/records/VFormInfo.h"
#include "opening/events/V8ZApplicationEvents.h"
#include "interpreter/processes/V8ZScheduler.h"
#include "opening/windows/V8ZWindows.h"
#include "opening/windows/VWindowStack.h"
#include "Sources/CoreRuntime/VProcessWindowStacks.h"
#include "Sources/CoreRuntime/params/VDebuggerWindow.h"
#include "Sources/CoreRuntime/params/VWindowParams.h"
#include "interpreter/processes/V8ZProcesses.h"
#include "values/ProcessNumbers8Z.h"
#include "platform/gui/VAlert.h"
#include "platform/gui/VDragAndDrop.h"
#include "platform/gui/VWindowMgr.h"
#include "platform/gui/VEvent.h"
#include "platform/gui/VTickClock.h"
#include "platform/gui/XMacEvent.h"
#include "platform/core/VFile.h"
#include "platform/gui/VWindowServer.h"
#include "platform/core/VJSONImporter.h"
#include "values/ArrayElements.h"
#include "values/JSONMapping.h"
#include "values/Conversions.h"
#include "values/NumberFormat8Z.h"
#include "values/VTree.h"
#include "platform/core/VIntlMgr.h"
#include "values/DateTime8Z.h"
#include "values/TextCollation.h"
#include "values/context/VDBLanguageContext.h"
#include "values/context/VDBLanguageServices.h"
#include "values/context/VLanguageErrors.h"
#include "forms/records/VControlKinds.h"
using namespace ovak;
using dataentry::tModalDataEntries;

namespace {

using formevent::kEvent_OutsideCall;
using formevent::kEvent_Timer;

// How long a form lets its process sleep between idle passes when nothing
// is due (a tenth of a second: a window resized by the user is noticed
// soon, and the wait stays far under one per cent of a core), and while an
// object animates.
constexpr int32_t kIdleBaseTicks = 6, kFastIdleTicks = 2;

int32_t GreatestCommonDivisor(int32_t inA, int32_t inB)
{
    while (inB != 0) {
        const int32_t rest = inA % inB;
        inA = inB;
        inB = rest;
    }
    return inA;
}

}   // namespace

void saisierec_runtime::Idle(uint32_t inNow)
{
    ++fIdlePasses;
    fFastIdleRequested = false;
    // An input form over the list has the window: it idles instead, and
    // its close is handled once it asked for it and runs no method.
    if (fInputForm) {
        fInputForm->Idle(inNow);
        if (fInputForm->IsDone() && fInputForm->GetCycleDepth() == 0)
            (void)CheckCloseInputForm();
        return;
    }
    if (!fDone && (fWindow.IsNull() || fWindow.IsClosed()))
        Cancel();
    TrackSplitterMouse();
    TrackScrollBarsMouse();
    if (fDraggingWindow) {
        const VWindowServer& server = VWindowServer::Get();
        (void)TrackDragingWindow(server.GetMousePosition());
        if (!server.IsMouseButtonDown())
            fDraggingWindow = false;
    }
    if ((fDragCandidate != nullptr || fDraggingObject) && VWindowServer::Get().IsMouseButtonDown())
        FollowObjectDrag(false, VWindowServer::Get().GetMousePosition());
    else if (fDraggingObject &&
             !(VWindowServer::Get().FindWindowAt(VWindowServer::Get().GetMousePosition()) == fWindow))
        // Released over another window, whose process took the release: the
        // drag drops where the mouse is.
        FollowObjectDrag(true, VWindowServer::Get().GetMousePosition());
    if (!fDone) {
        const VRect content = fWindow.GetLocalContentRect();
        Resize(content.width, content.height);
        // A size taken during a cycle that ended without the end-of-cycle
        // work (the open sequence) is heard now.
        CheckDeferredResize();
    }
    CheckQuit();
    HandlePostedActions();
    if (!fDone && fDeferredPluginRun && GetCycleDepth() == 0 && !fSuspended) {
        const std::function<void()> run = std::move(fDeferredPluginRun);
        fDeferredPluginRun = nullptr;
        run();
    }
    if (!fDone)
        FollowMouseAtIdle();
    if (!fDone)
        IdleRows(inNow);
    // The objects of the form and of its shown page subforms, while the
    // form goes on.
    auto forEachObject = [this](const std::function<void(VFormObject_runtime*)>& inVisit) {
        VisitObjectsWithPageSubforms(this, [&](VFormObject_runtime* inObject) {
            if (!fDone)
                inVisit(inObject);
        });
    };
    forEachObject([&](VFormObject_runtime* object) {
        if (auto* rows = dynamic_cast<VFormObject_Subform_list*>(object))
            rows->IdleRows(inNow);
    });
    CheckWorkerMessages();
    if (const int32_t calls = fDone ? 0 : fPendingCalls.exchange(0); calls > 0) {
        // A single call lets the focused entry keep its input first; calls
        // that piled up run one cycle without it.
        if (calls == 1)
            (void)CommitFocusedEntry();
        (void)ExecuteCycle(kEvent_OutsideCall, nullptr);
    } else if (!fDone && GetCapture() == nullptr && GetCycleDepth() == 0 &&
               fSynchronizeStamp != sForcedSynchronizeStamp.load()) {
        // A redisplay of every form was asked: a new entry cycle starts.
        if (!IsInternalDialog())
            azerotout(nullptr, *this);
        Reaffecte();
    }
    if (!fDone && CheckTimer(inNow))
        (void)ExecuteCycle(kEvent_Timer, nullptr);
    forEachObject([&](VFormObject_runtime* object) {
        // Indeterminate progress indicators move on (their clock in
        // milliseconds), static pictures of several frames play, web areas
        // report what their viewers did, in this process.
        if (auto* indicator = dynamic_cast<VFormObject_ThermoRuler*>(object)) {
            indicator->DoIdle(uint32_t(uint64_t(inNow) * 1000 / 60));
            if (indicator->IsAnimating())
                RequestFastIdle();
        } else if (auto* picture = dynamic_cast<VFromObject_StaticPicture*>(object))
            picture->DoIdle(inNow);
        else if (auto* web = dynamic_cast<VFormObject_WebView*>(object))
            web->Idle();
    });
    // Styled-document areas raise the events of a batch of changes once it
    // is half a second old.
    forEachObject([&](VFormObject_runtime* object) {
        if (auto* area = dynamic_cast<IEntryStyledArea*>(object); area != nullptr && !fDone)
            area->DoIdle(uint32_t(uint64_t(inNow) * 1000 / 60));
    });
    // List windows of the controls follow their data and close on request.
    forEachObject([&](VFormObject_runtime* object) {
        if (auto* control = dynamic_cast<VFormObject_Control*>(object))
            control->DoListWindowIdle();
    });
    // Picture buttons animate; picture pop-up menus drop their last menu.
    forEachObject([&](VFormObject_runtime* object) {
        if (auto* button = dynamic_cast<VFormObject_PictureButton*>(object))
            button->DoIdle(inNow);
        else if (auto* menu = dynamic_cast<VFormObject_PictureMenu*>(object))
            menu->DoIdle();
    });
    // List views give their outline control its idle time; framed objects
    // (a hierarchical list begins a pending in-place edit).
    forEachObject([&](VFormObject_runtime* object) {
        if (auto* list = dynamic_cast<VFormObject_listView*>(object))
            list->DoIdle();
    });
    forEachObject([&](VFormObject_runtime* object) {
        if (auto* framed = dynamic_cast<VFormFrame_Base*>(object))
            framed->DoFrameIdle();
    });
    forEachObject([&](VFormObject_runtime* object) {
        if (auto* area = dynamic_cast<IFormPluginArea*>(object))
            area->DoIdle();
    });
    // List boxes open an armed cell edit, finish a header sort or bring
    // their linked group in step.
    forEachObject([&](VFormObject_runtime* object) {
        if (auto* grid = dynamic_cast<IEntryListBox*>(object); grid != nullptr && grid->NeedsIdle())
            (void)grid->DoIdleChildren(false);
    });
    // Text entries have the action states shown again half a second after
    // their last selection change or action.
    bool refresh = false;
    forEachObject([&](VFormObject_runtime* object) {
        if (auto* edit = dynamic_cast<VFormObject_TextEdit*>(object))
            refresh = edit->TakeDueActionsRefresh(inNow) || refresh;
    });
    if (refresh && !fDone)
        RefreshActionStates();
    // A held mouse button: the control following the click repeats or
    // turns the press into a long click.
    if (auto* captured = dynamic_cast<VFormObject_Control*>(GetCapture()); captured != nullptr && !fDone)
        captured->DoMouseCaptureIdle(
            ToFormPoint(captured, fWindow.GlobalToLocal(VWindowServer::Get().GetMousePosition())));
    if (auto* area = dynamic_cast<IFormPluginArea*>(GetCapture()); area != nullptr && !fDone)
        area->DoMouseCaptureIdle(fWindow.GlobalToLocal(VWindowServer::Get().GetMousePosition()));
    // A list view following a press hears where the held mouse went: its
    // rows are dragged from there.
    if (auto* view = dynamic_cast<VFormObject_listView*>(GetCapture());
        view != nullptr && !fDone && VWindowServer::Get().IsMouseButtonDown())
        view->FollowHeldMouse(ToFormPoint(view, fWindow.GlobalToLocal(VWindowServer::Get().GetMousePosition())));
}

int32_t saisierec_runtime::GetIdlingPeriod() const
{
    if (fInputForm)
        return fInputForm->GetIdlingPeriod();
    if (GetCapture() != nullptr || fDraggingWindow || fTrackingScroller || fDragCandidate != nullptr || fDraggingObject)
        return 1;
    // The focus must move at once; while a method of the form runs (a
    // dialog it opened has the loop), the move waits for the end of its
    // cycle, and the loop must not spin meanwhile.
    if (fObjectToGo && GetCycleDepth() == 0)
        return 0;
    return ComputeTimerIdlingPeriod(fFastIdleRequested ? kFastIdleTicks : kIdleBaseTicks);
}

int32_t saisierec_runtime::ComputeTimerIdlingPeriod(int32_t inBase) const
{
    if (!fAcceptsInteraction)
        return inBase;
    const int32_t delay = GetTimerDelay();
    if (delay == 0 || GetHeader() == nullptr || !GetHeader()->events.IsSet(size_t(kEvent_Timer)))
        return inBase;
    return delay < 0 ? 0 : GreatestCommonDivisor(inBase, delay);
}

void saisierec_runtime::PostOutsideCall()
{
    ++fPendingCalls;
    if (V8ZScheduler* scheduler = V8ZScheduler::Get())
        scheduler->WakeUpFiberEventQueue(fProcess);
}

void saisierec_runtime::PostWorkerMessage(V8ZWorkerMessage* inMessage)
{
    if (inMessage == nullptr)
        return;
    {
        std::lock_guard<std::mutex> lock(fWorkerLock);
        fWorkerMessages.emplace_back(inMessage);
    }
    if (V8ZScheduler* scheduler = V8ZScheduler::Get())
        scheduler->WakeUpFiberEventQueue(fProcess);
}

void saisierec_runtime::CheckWorkerMessages()
{
    if (fDone || GetCycleDepth() > 0 || GetRunningForm() != nullptr)
        return;
    std::vector<VRefPtr<V8ZWorkerMessage>> messages;
    {
        std::lock_guard<std::mutex> lock(fWorkerLock);
        messages.swap(fWorkerMessages);
    }
    if (messages.empty())
        return;
    EnterCycle();
    // The calls run as methods of the form: the form's commands reach it.
    PushFormEvent(0, nullptr);
    bool interrupted = false;
    for (const VRefPtr<V8ZWorkerMessage>& message : messages)
        if (!interrupted && !fDone)
            interrupted = message->_Execute(GetLanguageContext(), this) != 0;
    PopFormEvent();
    if (!interrupted)
        (void)AfterExecutionCycle_OneSubform(this);
    LeaveCycle();
    if (fDone)
        return;
    Reaffecte();
    CycleEnded();
}

// ---------------------------------------------------------------------------
// Dialogs in the windows of the window stack

namespace {

VRefPtr<VWindowStack> StackOfCurrentProcess() { return AdoptRef(RetainProcessWindowStack(processid())); }

// A window parked off screen comes back before a form shows in it; a
// hidden window that is not a sheet is shown.
void PrepareDialogWindow(const VWindow& inWindow)
{
    const VRect content = inWindow.GetContentRect();
    if (content.x + 5000 < 0.000001)
        mySetWindowPos(inWindow, int32_t(content.x + 10000), int32_t(content.y + 10000), false);
    if (!inWindow.IsVisible() && !IsSheetWindow(inWindow))
        myShowWindow(inWindow);
}

void SetError(int32_t* outError, int32_t inError)
{
    if (outError != nullptr)
        *outError = inError;
}

// The data entry of an event's window when the window belongs to the
// calling process, else null.
saisierec_runtime* GetZForEvent(V8ZEvent* inEvent)
{
    VWindow window;
    auto* app = dynamic_cast<V8ZApplicationEvent*>(inEvent);
    if (VEvent* event = app != nullptr ? app->GetToolboxEvent() : nullptr)
        window = event->GetWindow();
    else if (const Event8ZRecord record = GetEventRecord(inEvent); record.what == kWhat_WindowEvent)
        Find8ZWindowByID(int32_t(uint32_t(record.message)), window);   // a focus event names its window
    if (window.IsNull() || getprocessid(window) != processid())
        return nullptr;
    return dynamic_cast<saisierec_runtime*>(GetZFromWindow(window));
}

std::vector<saisierec_runtime*> ModelessDialogsOfCurrentProcess()
{
    std::vector<saisierec*> forms;
    GetAllFormsInCurrentProcess(forms);
    std::vector<saisierec_runtime*> dialogs;
    // A modeless data entry that its loop owns (the Application mode's
    // list and input form) is no dialog of the process: its loop idles and
    // closes it.
    for (saisierec* form : forms)
        if (auto* entry = dynamic_cast<saisierec_runtime*>(form);
            entry != nullptr && entry->IsModeless() && !entry->IsLoopsOwn())
            dialogs.push_back(entry);
    return dialogs;
}

// Closes a modeless dialog and disposes of its window; a data entry that
// its loop owns is left to the loop.
void KillModelessDialog(saisierec_runtime* inEntry)
{
    if (inEntry == nullptr || !inEntry->IsModeless() || inEntry->IsLoopsOwn())
        return;
    const VWindow window = inEntry->GetWindow();
    inEntry->Close();
    delete inEntry;
    if (!window.IsNull() && !window.IsClosed())
        myDisposeWindow(window);
}

// After an event for another data entry than the calling loop's: a
// modeless one whose close was asked for, and that runs no method, ends.
bool AutoKillIfNecessary(saisierec_runtime* inEntry)
{
    if (inEntry == nullptr || !inEntry->IsDone() || inEntry->GetCycleDepth() > 0 || !inEntry->IsModeless() ||
        inEntry->IsLoopsOwn() || inEntry->IsHandlingEvent())
        return false;
    KillModelessDialog(inEntry);
    return true;
}

}   // namespace

int32_t GetIdlingPeriodForAllFormsInCurrentProcess()
{
    std::vector<saisierec*> forms;
    GetAllFormsInCurrentProcess(forms);
    return GetIdlingPeriodForForms(forms);
}

int32_t GetIdlingPeriodForForms(const std::vector<saisierec*>& inForms)
{
    // Every form is woken at each of its own periods: the wait is their
    // greatest common divisor, and one form that may not wait ends it.
    int32_t period = 0;
    bool any = false;
    for (saisierec* form : inForms)
        if (auto* entry = dynamic_cast<saisierec_runtime*>(form)) {
            const int32_t own = entry->GetIdlingPeriod();
            if (own <= 0)
                return 0;
            period = any ? GreatestCommonDivisor(period, own) : own;
            any = true;
        }
    return any ? period : kIdleBaseTicks;
}

bool drivesaisie(saisierec* inEntry, V8ZEvent* inEvent)
{
    auto* calling = dynamic_cast<saisierec_runtime*>(inEntry);
    saisierec_runtime* target = GetZForEvent(inEvent);
    if (target == nullptr) {
        if (inEvent != nullptr || calling == nullptr)
            return false;
        target = calling;   // an idle event for the calling loop's form
    }
    if (target->GetProcessNumber() != processid())
        return false;
    bool handled = false;
    if (inEvent != nullptr)
        handled = target->HandleEvent(inEvent);
    else
        target->Idle(VTickClock::GetTicks());
    if (target != calling)
        (void)AutoKillIfNecessary(target);
    return handled || inEvent == nullptr;
}

void IdleModelessDialogs()
{
    // Closing a dialog can run code that closes others: after each one the
    // list is read again, and a dialog gets its idle time once a pass.
    std::vector<saisierec_runtime*> idled;
    for (;;) {
        saisierec_runtime* next = nullptr;
        for (saisierec_runtime* entry : ModelessDialogsOfCurrentProcess())
            if (std::find(idled.begin(), idled.end(), entry) == idled.end()) {
                next = entry;
                break;
            }
        if (next == nullptr)
            return;
        idled.push_back(next);
        next->Idle(VTickClock::GetTicks());
        // One cancelled while a loop nested in its own event runs (a
        // confirmation its context menu asked, a quit meanwhile) goes
        // once that event is over.
        if (next->IsDone() && next->GetCycleDepth() == 0 && !next->IsHandlingEvent())
            KillModelessDialog(next);
    }
}

bool CloseAutoCloseModelessDialogs(bool inForce)
{
    // The spelling dialog closes with them.
    VSpellCheckerDialog::CloseAndDestroy();
    std::vector<saisierec_runtime*> refused;
    for (;;) {
        saisierec_runtime* next = nullptr;
        for (saisierec_runtime* entry : ModelessDialogsOfCurrentProcess())
            if (entry->WithAutoClose() && std::find(refused.begin(), refused.end(), entry) == refused.end()) {
                next = entry;
                break;
            }
        if (next == nullptr)
            return refused.empty();
        if (inForce || next->HandleClose()) {
            if (inForce)
                next->Cancel();
            KillModelessDialog(next);
        } else {
            refused.push_back(next);
        }
    }
}

void ServeNextProcessEvent()
{
    {
        V8ZEventScope scope;
        if (V8ZEvent* event = scope.WaitNext8ZEvent(GetIdlingPeriodForAllFormsInCurrentProcess()))
            (void)drivesaisie(nullptr, event);
    }
    IdleModelessDialogs();
}

void WaitForModelessDialogs()
{
    for (;;) {
        bool waiting = false;
        for (saisierec_runtime* entry : ModelessDialogsOfCurrentProcess())
            waiting = waiting || !entry->WithAutoClose();
        if (!waiting)
            break;
        ServeNextProcessEvent();
        // A process asked to end closes its dialogs, whatever their windows.
        V8ZTaskConcrete* process = GetCurrent8ZTask();
        if (process != nullptr && process->GetTask() != nullptr && process->GetTask()->IsDying()) {
            // Closing one can run code that closes others: the list is read
            // again each time.
            for (std::vector<saisierec_runtime*> left = ModelessDialogsOfCurrentProcess(); !left.empty();
                 left = ModelessDialogsOfCurrentProcess()) {
                left.front()->Cancel();
                KillModelessDialog(left.front());
            }
            break;
        }
    }
    (void)CloseAutoCloseModelessDialogs(true);
}

bool dialogue(VDBLanguageContext* inContext, V8ZDatabase* inDatabase, VJSONForm* inForm, int32_t* outError,
              VJSONObject* inFormData, const std::function<void()>& inWillClose)
{
    SetError(outError, 0);
    VRefPtr<VWindowStack> stack = StackOfCurrentProcess();
    const VWindow window = stack ? stack->GetTopWindow() : VWindow();
    if (window.IsNull() || window.IsClosed()) {
        (void)ThrowError8Z(nullptr, kErr_NoWindowOnStack);
        SetError(outError, kErr_NoWindowOnStack);
        return false;
    }
    saisierec_runtime entry(inDatabase, inForm != nullptr ? inForm->GetTable() : nullptr, inContext, window);
    entry.TakeWindowEntry(stack.Get());
    entry.SetLoadedRecord(-1, true);
    entry.SetSkipMandatoryCheck(true);
    entry.SetFormData(inFormData);
    if (!inWillClose)
        return RunDataEntryModally(entry, inForm, outError);
    return RunDataEntryModally(entry, inForm, outError, [&](saisierec_runtime&) {
        inWillClose();
        return false;   // the close goes on
    });
}

// An error a method of the form stopped on shows once its event has run:
// the form goes on waiting for the user, and nothing else would show it
// (the process's method that opened the form has not failed). An error the
// language kept as the method's result only is named by the form. A method
// ended because its process is being aborted shows nothing.
static void ShowFormMethodErrors(saisierec_runtime& ioEntry)
{
    VDBLanguageContext* language = ioEntry.GetLanguageContext();
    const int32_t failed = FormLanguageError(language);
    if (failed == 0 && VErrorContext::Current().IsEmpty())
        return;
    ClearFormLanguageError(language);
    if (failed == k8ZErrorAbortedProcess) {
        VErrorContext::Current().Clear();
        return;
    }
    if (VErrorContext::Current().IsEmpty()) {
        auto* e = new VErrorBase(LanguageErrorCode(failed));
        const std::string message = "Error " + std::to_string(failed) + " in a method of the form \"" +
                                    ioEntry.GetFormName().ToStdString() + "\".";
        e->SetMessage(VString(message.c_str()));
        _PushRetainedError(e);
    }
    (void)DisplayErrorDialog(language);
}

bool RunDataEntryModally(saisierec_runtime& ioEntry, VJSONForm* inForm, int32_t* outError,
                         const std::function<bool(saisierec_runtime&)>& inAfterClose,
                         const std::function<void(saisierec_runtime&)>& inAfterOpen,
                         const std::function<bool()>& inEnds)
{
    const VWindow window = ioEntry.GetWindow();
    PrepareDialogWindow(window);
    // A form already shown in the window waits under the dialog.
    auto* suspended = dynamic_cast<saisierec_runtime*>(GetZFromWindow(window));
    if (suspended != nullptr)
        suspended->Suspend();
    bool accepted = false;
    if (ioEntry.LoadForm(inForm)) {
        ioEntry.Open();
        if (inAfterOpen)
            inAfterOpen(ioEntry);
        ++tModalDataEntries;
        for (;;) {
            while (!ioEntry.IsDone()) {
                if (inEnds && inEnds()) {
                    ioEntry.Cancel();
                    break;
                }
                {
                    V8ZEventScope scope;
                    if (V8ZEvent* event = scope.WaitNext8ZEvent(GetIdlingPeriodForAllFormsInCurrentProcess()))
                        (void)drivesaisie(&ioEntry, event);
                }
                // Modeless dialogs of the process go on beside this one.
                IdleModelessDialogs();
                ioEntry.Idle(VTickClock::GetTicks());
                ShowFormMethodErrors(ioEntry);
            }
            if (!inAfterClose || !inAfterClose(ioEntry) || ioEntry.IsDone())
                break;
        }
        --tModalDataEntries;
        ioEntry.Close();
        myInvalWindow(window);
        accepted = ioEntry.IsAccepted();
    } else {
        SetError(outError, -9988);
    }
    if (suspended != nullptr)
        suspended->Resume();
    return accepted;
}

void CloseModelessDialog(saisierec_runtime* inEntry) { KillModelessDialog(inEntry); }

bool RunModelessDialog(VDBLanguageContext* inContext, V8ZDatabase* inDatabase, VJSONForm* inForm, int32_t* outError,
                       VJSONObject* inFormData)
{
    SetError(outError, 0);
    VRefPtr<VWindowStack> stack = StackOfCurrentProcess();
    const VWindow window = stack ? stack->GetTopWindow() : VWindow();
    // The base window of the process, a window that shows a form and a
    // sheet are refused.
    const bool baseWindow = stack && !stack->HasNoBaseWindow() && stack->GetEntries().size() == 1;
    if (window.IsNull() || window.IsClosed() || baseWindow || GetZFromWindow(window) != nullptr ||
        !GetSheetWindowParent(window).IsNull()) {
        (void)ThrowError8Z(nullptr, kErr_NoWindowOnStack);
        SetError(outError, kErr_NoWindowOnStack);
        return false;
    }
    auto* entry =
        new saisierec_runtime(inDatabase, inForm != nullptr ? inForm->GetTable() : nullptr, inContext, window);
    entry->SetFormData(inFormData);
    if (!OpenModelessDataEntry(entry, *stack, inForm))
        SetError(outError, -9988);
    (void)SetKeyboardFocus8Z(window, false);
    return true;
}

bool OpenModelessDataEntry(saisierec_runtime* ioEntry, VWindowStack& ioStack, VJSONForm* inForm,
                           const std::function<void(saisierec_runtime&)>& inLoaded)
{
    const VWindow window = ioEntry->GetWindow();
    ioEntry->TakeWindowEntry(&ioStack);
    // The window leaves the stack: it belongs to the dialog from now on.
    (void)ioStack.PopTopFreeWindow();
    ioEntry->SetModeless(true);
    ioEntry->SetLoadedRecord(-1, true);
    ioEntry->SetSkipMandatoryCheck(true);
    PrepareDialogWindow(window);
    if (ioEntry->LoadForm(inForm)) {
        if (inLoaded)
            inLoaded(*ioEntry);
        ioEntry->Open();
        return true;
    }
    // The next idle pass closes it with its window.
    (void)AssociateZwithWindow(ioEntry, window);
    ioEntry->Cancel();
    return false;
}
