// Data entry: a form shown in a window of the window stack, taking the
// process's mouse and key events (focus and entry order, typing into
// entries with validation by kind and range, buttons, accept and cancel),
// running the form's timer on the tick clock, and closing with its
// sequence of events. `dialogue` runs one modally in the calling process.
// Thread rule: a data entry belongs to the process that opened it.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "Sources/CoreRuntime/params/VFormParams.h"
#include "forms/actions/IActionEntry.h"
#include "forms/objects/detail/VInputTextChecks.h"
#include "forms/objects/VFormDurations.h"
#include "forms/actions/V8ZActionManager.h"
#include "forms/objects/detail/VFormScroller.h"
#include "forms/runtime/VFormContext_runtime.h"
#include "forms/runtime/VMessageWindow.h"
#include "forms/runtime/VPickerDlgDelegate.h"
#include "platform/gui/VWindow.h"
#include "values/ChampVar.h"

namespace ovak {
struct V8ZCommand;
class VEvent;
class V8ZEvent;
class V8ZWorkerMessage;
class VWindowStack;
class VMouseEvent;
class VKeyEvent;
class VWheelEvent;
class VJSONForm;
class VTree;
}   // namespace ovak
class V8ZNSView;
class VFormObject_Subform_page;
class VFormObjectSliderTracker;
class VFormListContext;
class VDBTableContext;

// The conversion and checks of typed text are declared with the objects that
// take it (forms/objects/detail/VInputTextChecks.h).

class saisierec_runtime : public VFormContext_runtime,
                          public saisierec,
                          public ovak::I8ZActionHandler,
                          public ovak::IActionEntry,
                          public IObjectEntry,
                          public ovak::IFontPanelDelegate,
                          public ovak::IColorPanelDelegate {
public:
    saisierec_runtime(ovak::V8ZDatabase* inDatabase, ovak::VDB8ZTableProxy* inTable, VDBLanguageContext* inContext,
                      const ovak::VWindow& inWindow);
    ~saisierec_runtime() override;

    // saisierec and VFormContext.
    ovak::VWindow GetWindow() const override { return fWindow; }
    saisierec* GetZ() const override { return const_cast<saisierec_runtime*>(this); }
    int32_t GetProcess8ZID() const override { return fProcess; }
    // A direction the form sizes to the window (not "fixed") goes from the
    // form's size (with the scroll bars' room) to the form's maximum; a
    // fixed one keeps the form's size.
    void GetMinMaxWindowBounds(int16_t& outMinWidth, int16_t& outMaxWidth, int16_t& outMinHeight,
                               int16_t& outMaxHeight) const override;
    bool IsObjectAt(double inX, double inY) const override;
    bool IsFocusableAt(double inX, double inY) const override;
    // The shown objects of the current chain that meet the region, over the
    // window's background.
    void DrawRegion(ovak::VGraphicContext& ioContext, const ovak::VRegion& inRegion) override;
    using VFormContext_runtime::DrawRegion;
    // Text entries draw through their own object; the rest as the form does.
    // The focused entry shows the text being typed, the others their value.
    ovak::VString GetEntryText(const VFormObject_runtime& inObject) const override;
    bool WindowLooksActive() const override { return fHilited; }
    // The view of the window while the form is shown (null otherwise).
    V8ZNSView* GetNSView() const { return fView; }
    // The drawing cycles of the form: their number (one a drawing of the
    // window), how long the recent drawings took and how long the new
    // layouts after a resize (null before the first).
    int32_t GetPaintCycle() const { return fPaintCycle; }
    VFormDurations* GetDrawingDurations() const { return fDrawingDurations.Get(); }
    VFormDurations* GetResizeDurations() const { return fResizeDurations.Get(); }
    bool CallCycle(int32_t inEvent, VFormObject* inObject, bool inFlag, int32_t* outResult) override;
    VFormObject* GetFocusedObject() const override { return fFocus; }
    void SetFocusedObject(VFormObject* inObject) override { fFocus = dynamic_cast<VFormObject_runtime*>(inObject); }
    bool GotoObject(VFormObject* inObject, int32_t inFocusMode) override;
    // The focused entry's typed text, converted and stored, or refused with
    // one alert.
    bool ValidateObjectInput(VFormObject* inObject) override;
    bool InvokeAction(const ovak::VString& inAction) override;
    bool IsAcceptPending() const override;
    // False while the record shown is read-only (see SetLoadedRecord).
    bool AllowsModification() const override { return fEditsRecord; }
    // The part of the form the window shows, and the scroll bars of a data
    // entry that shows them.
    ovak::VRect GetFormBounds() const override;
    int32_t GetHorizontalScrollViewSize() const override;
    int32_t GetVerticalScrollViewSize() const override;
    bool HasWindow() const override { return !fWindow.IsNull(); }
    void InvalWindowRect(const ovak::VRect& inRect) override;

    // The open sequence: the window takes the form (associated, sized to
    // the form and the room its scroll bars take, titled), onLoad runs for
    // the objects then the form, the first object of the entry order takes
    // the focus.
    void Open();
    // Data entries of records show scroll bars; dialogs do not.
    void SetHasScrollBars(bool inHasScrollBars) { fHasScrollBars = inHasScrollBars; }
    bool ShowsWindowScrollBars() const override { return fHasScrollBars; }
    // The close sequence: onUnload for the objects then the form; the
    // window lets the form go.
    void Close();
    // One event of the process's queue; true when the data entry used it.
    // Presses, keys and the wheel are dropped while the form takes no
    // input (AcceptUserInteraction(true, true)).
    bool HandleEvent(ovak::V8ZEvent* inEvent);
    // Whether the form may take the user's input now: not while its
    // process shows the debugger window, not while an input form stands
    // over it, not while another window of the process's window stack is
    // above its own; while one of its own methods runs (a dialog it opened
    // takes the input meanwhile), only when inAskScheduler is clear. With
    // inBringToFront the window in the way comes to the front. With
    // inAskScheduler the answer is kept (IsAcceptingInteraction).
    bool AcceptUserInteraction(bool inBringToFront, bool inAskScheduler);
    bool IsAcceptingInteraction() const { return fAcceptsInteraction; }
    // Runs what is due at inNow: a new size of the window (or a closed
    // window, which cancels), an outside call posted since the last pass
    // (onOutsideCall), then the timer (onTimer).
    void Idle(uint32_t inNow);
    // How long the process may wait for its next event as far as this form
    // is concerned, in ticks: 1 while the mouse is tracked (a capture, a
    // dragged window, a splitter or scroll bar, an object drag), 0 when the
    // focus must move at once (outside its methods), otherwise 6 (2 when an object asked for fast
    // idle at the last pass) combined with the form's timer.
    int32_t GetIdlingPeriod() const;
    // An object animates: the next waits are short.
    void RequestFastIdle() { fFastIdleRequested = true; }
    // An outside call for the form (any task); it runs at the next idle
    // pass of the data entry's process, which is woken.
    void PostOutsideCall();
    // A method call for the form (any task): it runs in the form once no
    // event of the form runs, in posting order; the process is woken.
    void PostWorkerMessage(ovak::V8ZWorkerMessage* inMessage);
    // Runs the calls waiting for the form until one is interrupted; then
    // the objects show what they changed. Nothing while a cycle runs.
    void CheckWorkerMessages();
    // A data entry opened in the top window of inStack takes what the
    // window's entry holds for it: the close-box method and the calls that
    // waited for a form there.
    void TakeWindowEntry(ovak::VWindowStack* inStack);
    const ovak::VString& GetCloseBoxMethod() const { return fCloseBoxMethod; }
    // A dialog finds no mandatory value missing at its accept.
    void SetSkipMandatoryCheck(bool inSkip) { fSkipMandatoryCheck = inSkip; }
    // The record the form shows: its number (-3 for a record being added)
    // and whether it may be saved or deleted; they enable the record actions.
    void SetLoadedRecord(int32_t inRecordNumber, bool inEditable)
    {
        // A record shown read-only is not edited: no control takes the focus.
        fEditsRecord = inRecordNumber == -1 || inEditable;
        fLoadedRecordNumber = inRecordNumber;
        fRecordEditable = inEditable;
    }
    int32_t GetLoadedRecordNumber() const final { return fLoadedRecordNumber; }
    int32_t GetProcessNumber() const { return fProcess; }
    // How many idle passes the data entry made (any task may read it).
    uint64_t GetIdlePasses() const { return fIdlePasses; }
    // The window's content took a new size: objects follow their sizing
    // modes and are told the form was resized, and onResize runs once, at
    // once when no cycle runs, else at the end of the outermost cycle.
    void Resize(double inWidth, double inHeight);
    bool IsResizeDeferred() const { return fDeferredResize; }
    // The window's new size, handed over by the main task while the
    // process may be busy elsewhere.
    void AfterGrow() override;
    // Splitter moves the language asked for: one per splitter, the last
    // distance kept, at the end of the queue; none of distance 0 or while
    // a splitter is dragged. CheckSliders moves them, the last queued
    // first, pushing for splitters in "move" mode (at the end of each
    // outermost cycle).
    void AddSlide(VFormObject* inSplitter, int16_t inDistance) override;
    void CheckSliders();
    size_t GetPendingSlideCount() const { return fSlides.size(); }
    // The objects show again what outside changes did to their values
    // (nothing while value access is disabled); the data entry is then in
    // step with the last redisplay asked of every form.
    void Reaffecte() override;
    // Every data entry of every process shows its values again at its next
    // idle pass, its records' fields no longer counting as modified (any
    // task may call it).
    static void ForceSynchronizeAll();

    // Accepting validates the focused entry and the mandatory entries
    // (one alert for the first refusal, the entry stays open), then runs
    // onValidate for the objects and the form. Cancelling ends at once.
    bool Accept();
    void Cancel();
    bool IsDone() const { return fDone; }
    bool IsAccepted() const { return fAccepted; }
    // The standard action that asked for the close ("accept", "cancel",
    // a record action), "none" for the others.
    const ovak::VString& GetActionName() const { return fActionName; }

    // The actions of the form: accept, cancel and the record actions ask
    // for the close (deleteRecord once the user agrees); the page actions
    // show another page when the focused entry gives the focus up
    // ("gotoPage?value=n" is clamped to the pages).
    bool IAH_InvokeAction(const ovak::VString& inAction) override;
    // The states of the form's own actions: accept and cancel, the record
    // actions and the page actions that lead somewhere.
    void IAH_GetActionsStatus(ovak::V8ZActionUIStateCollection& ioStates) override;
    void IAH_GetExposedActions(ovak::V8ZActionUIStateCollection& ioStates) override;
    // The list boxes with an action take its state.
    bool IAH_UpdateExposedActions(const ovak::V8ZActionUIStateCollection& inStates) override;
    // What the action manager asks of the data entry.
    int32_t GetActionCycleDepth() const override { return GetCycleDepth(); }
    bool TakesUserActions() const override { return !IsDone(); }
    bool IsActionWindowHilited() const override { return IsWindowHilited(); }
    int32_t GetActionPageCount() const override { return GetPageCount(); }
    // The states of the actions the menus and the forms of the process show
    // are asked again and shown (the standard action manager's round).
    void RefreshActionStates();
    // A command posted to the form's window or its process: "StdA"
    // performs its action through the form's chain, "MENU" runs the menu
    // choice (RunMenuCommand), "CLOS" is the close box (HandleClose).
    // Outside the design process, "QUIT" quits (every data entry is
    // cancelled), or with -2 as its first parameter runs the process's
    // menu bar item "Quit" (else the item on the Q shortcut), and "PREF"
    // runs the item "Preferences", when they exist and are enabled. The
    // edit commands go to the focused object; without focus a list form
    // takes "CLER" (its highlighted records deleted, when it may, after a
    // question) and "SLAL" (all highlighted).
    // "CLIP" shows the clipboard in process 1 and is passed on to process 1
    // elsewhere; "fDAb" runs the About command. False for other commands.
    bool Handle8ZCommand(const ovak::V8ZCommand& inCommand);
    // What "fDAb" runs (the application installs its About command; none:
    // nothing).
    using AboutCommand = void (*)();
    static void SetAboutCommand(AboutCommand inCommand);
    // Runs the About command; false when none is installed.
    static bool RunAboutCommand();
    // Runs the actions posted to the window since the last pass (not while
    // the form runs its own code), and the menu choices posted to the
    // process while the data entry takes the user's input (a modeless one
    // only while no modal data entry of the process runs).
    void HandlePostedActions();
    // Runs the menus' edit commands for the window chosen before the click
    // or key numbered inBeforeEvent in the process's queue (0: at idle).
    void HandlePostedEditCommands(uint64_t inBeforeEvent);
    // Work a plug-in asked for while one of the form's areas was called (a
    // full-screen run of the area): it runs at the next idle pass once no
    // method of the form runs, and is dropped when the form closes first.
    void PostDeferredPluginRun(std::function<void()> inRun) { fDeferredPluginRun = std::move(inRun); }
    bool HasDeferredPluginRun() const { return static_cast<bool>(fDeferredPluginRun); }
    // The loop that runs the data entry takes the process's commands and
    // hands it those it leaves (the Application mode's): the data entry
    // then takes no close box or menu choice from the queue itself. An
    // input form opened over it does the same. Such a data entry is its
    // loop's: a quit does not cancel it (the loop ends and decides what
    // becomes of its record), and it is never closed as a modeless dialog.
    void SetLoopHandsCommands(bool inOn) { fLoopHandsCommands = inOn; }
    bool IsLoopsOwn() const { return fLoopHandsCommands; }
    // The form's menu bar (the database's bar the form names; 0: none) is
    // the process's extra menu bar while the form is shown: installed at
    // opening, where the process's bars are saved, and again when the
    // form takes its window back; the saved bars come back at closing.
    // Without inForce nothing happens while some process shows that bar.
    void InstallMenuBar(bool inForce);
    int32_t GetMenuBarNumber() const { return fMenuBarNumber; }
    // A choice on the process's bars (the menu's number in the high 16
    // bits, the item's position in the low ones). The focused entry
    // validates first unless the item runs without validating. The item's
    // method runs in the form's menu cycle (onMenuSelect), in a new
    // process "M_<n>" when the item starts one; an item without method
    // runs the form's menu cycle, then its standard action. A choice on
    // another form's bar runs only the menu cycle. An item whose access
    // group the user is not in runs nothing and says so (the refusal
    // alert). A choice made by a shortcut or a system command names a menu
    // of the bar itself, never a nested menu chosen last.
    void RunMenuCommand(int32_t inMenuCommand, bool inFromShortcut = false);
    // Shows a page of the form: the focused entry gives the focus up
    // first (false, nothing changes, when it refuses its text), then the
    // first object of the new page's entry order takes it.
    bool ShowPage(int32_t inPage);
    // The page the language asked for while methods run (-1: none); it
    // shows when the outermost event cycle ends.
    int32_t GetPendingPage() const { return fPendingPage; }
    void SetPendingPage(int32_t inPage) { fPendingPage = inPage; }
    void CycleEnded() override;
    // A subform asked for a page or form change: made at the end of the
    // outermost cycle (at once outside one), for every subform depth first.
    void AddPendingSubformChange();
    int32_t GetPendingSubformChanges() const { return fPendingSubformChanges; }
    // The object the language asked to take the focus (null: none), given
    // the focus when the outermost event cycle ends.
    // Null: the focus is removed when the cycle ends.
    void SetObjectToGo(ovak::VRefPtr<VFormObjectRef> inReference)
    {
        fFocusToRemove = !inReference;
        fObjectToGo = std::move(inReference);
    }
    void CycleStarted() override;
    // The mouse event the data entry is handling (null between events).
    const ovak::VMouseEvent* GetPendingMouseEvent() const { return fPendingMouse; }
    // The window follows the mouse from the press of inMouse while its
    // button stays down (moves and idle passes move it; the release ends
    // it); nothing when the button is already up. Its top stays below the
    // menu bar.
    void StartDragingWindow(const ovak::VMouseEvent* inMouse);
    // Moves the window by how far the mouse went since the last point;
    // false when no window drag runs.
    bool TrackDragingWindow(const ovak::VPoint& inGlobal);
    bool IsDraggingWindow() const { return fDraggingWindow; }
    // A method rejects the entry: an accept under way is withdrawn. With a
    // field, the field is kept as the rejected one instead. Both are
    // cleared when an outermost cycle starts (outside validation).
    void Reject() { fRejected = true; }
    bool IsRejected() const { return fRejected; }
    void SetRejectedField(int16_t inTable, int16_t inField)
    {
        fRejectedTable = inTable;
        fRejectedField = inField;
    }
    void GetRejectedField(int16_t& outTable, int16_t& outField) const
    {
        outTable = fRejectedTable;
        outField = fRejectedField;
    }
    // The text selection asked for an object (0-based bounds), given when
    // that object has the focus; the reference replaces the one before.
    void SetPendingSelection(ovak::VRefPtr<VFormObjectRef> inReference, int32_t inStart, int32_t inEnd) final;
    // The pending selection's object reference (null for none) and bounds.
    const VFormObjectRef* GetPendingSelection(int32_t& outStart, int32_t& outEnd) const final
    {
        outStart = fSelectionStart;
        outEnd = fSelectionEnd;
        return fPendingSelection.Get();
    }
    // The list item (a row, -1 the current one) of a hierarchical list to
    // open for editing when the outermost cycle ends, the list taking the
    // focus.
    void EditListItem(ovak::VRefPtr<VFormObjectRef> inReference, int32_t inItem);

    // A modeless data entry lives in its window after the call that opened
    // it and is closed by the idle pass that follows its accept or cancel.
    bool IsModeless() const { return fModeless; }
    // An event of the entry is being handled (a dialog it opened runs a
    // nested loop meanwhile): the entry must outlive it.
    bool IsHandlingEvent() const { return fEventNesting > 0; }
    void SetModeless(bool inModeless) { fModeless = inModeless; }
    // A message window: the process writes its messages into it; what is
    // written is drawn over the form.
    bool IsMessageWindow() const { return fMessageWindow; }
    void SetMessageWindow(bool inMessageWindow) { fMessageWindow = inMessageWindow; }
    ovak::VMessageDialogInfo* GetMessageDialogInfo() const { return fMessageInfo.Get(); }
    // Retains the new one, releases the one before.
    void SetMessageDialogInfo(ovak::VMessageDialogInfo* inInfo)
    {
        fMessageInfo = ovak::VRefPtr<ovak::VMessageDialogInfo>(inInfo);
    }
    // Whether the window has a close box: at the end of its process such
    // a modeless dialog is closed by force instead of waited for.
    bool WithAutoClose() const;
    // The close box: the form method runs onCloseBox when it asks for it
    // (and may accept or cancel), else the data entry is cancelled. True
    // when a close is then requested. A window that may not close now
    // (MayCloseByUser) stays as it is.
    bool HandleClose();
    // Whether the user's close of the window goes on: a built-in dialog's
    // window asks its delegate (which may ask the user about unsaved
    // changes); any other window may close.
    virtual bool MayCloseByUser() { return true; }
    // A quit asked for after the data entry was made cancels it, and no
    // method of the form runs any more; one made while quitting goes on,
    // and so does one its loop owns.
    void CheckQuit();
    // A focus event of the window: the pending activation and keyboard
    // focus changes of the window's state are applied; an activation
    // change runs onActivate or onDeactivate. One activation at a time in
    // a process: another that comes meanwhile is posted again.
    void HandleActivate();
    bool IsWindowHilited() const { return fHilited; }
    bool HasKeyboardFocus() const { return fKeyboardFocus; }
    // Another data entry takes the window for a while (a nested dialog):
    // this one lets the window go and takes it back, at the size it had,
    // on resuming.
    void Suspend();
    void Resume();

    // The input form over a list this data entry shows (its own rows or a
    // list subform's): the record loaded in the list's table context (a
    // new one in inAddMode, where each accept saves it into the selection
    // and opens another) in the table's input form, which takes the window
    // while this data entry waits suspended. The input form moves through
    // the selection without closing; when it leaves, its record is saved
    // (accepted, and inEditable) or dropped, and the list comes back and
    // follows the selection. A record another process holds shows
    // read-only after the lock report. False, the list going on, when the
    // focus stays or the form cannot be opened.
    bool OpenInputForm(VDBTableContext* inTable, VFormListContext* inList, bool inAddMode, bool inEditable,
                       bool inScrollBars, int32_t inPage);
    // Once the input form asked to close: a record action moves it to that
    // record (nothing at the ends), accept closes it (in add mode saves and
    // opens a new record), cancel closes it ("deleteRecord" also deletes
    // the record). True when no input form is open afterwards.
    bool CheckCloseInputForm();
    // Saves or drops the input form's record, closes it, and the list
    // comes back (onCloseDetail); the input form's closing action.
    ovak::VString CloseInputForm();
    // The input form shows the record now loaded in the list's table
    // context (a new one when inNewRecord); false when its focus stays.
    bool ReOpenInputFormChangeRecord(bool inNewRecord);
    // Accepted and editable: a new or modified record is saved (a new one
    // joins the selection); then, but for a record to delete, unloaded.
    bool UnloadInputFormRecord();
    void InvokeOnCloseDetail();
    saisierec_runtime* GetInputForm() const { return fInputForm.get(); }
    // The list the input form is over, and whether its records open
    // modifiable.
    VFormListContext* GetInputList() const { return fInputList; }
    void SetInputListEditable(bool inEditable) { fInputListEditable = inEditable; }
    // The data entry whose list the input form is over (null for others).
    saisierec_runtime* GetParentEntry() const { return fParentEntry; }
    // The record at inRow of the table context (a new one with inNew)
    // loaded for the input form, locked when inEditable, with
    // onOpenDetail; false when it cannot be loaded.
    bool LoadRecordForInputForm(VDBTableContext* inTable, int32_t inRow, bool inNew, bool inEditable);
    // On an input form: its record shown again in place (onUnload, then
    // onLoad, the first object of the entry order focused, a close asked
    // for forgotten); false when the focused entry refuses its text.
    bool ReOpenInputForm();
    // A close asked for is forgotten: the form goes on where it is.
    void ForgetCloseRequest();

    VFormObject_runtime* GetFocus() const { return fFocus; }
    // Moves the focus; false (the focus stays) when the focused entry
    // refuses its text.
    bool MoveFocus(VFormObject_runtime* inTarget);
    // The value of an object's variable as text (empty when none).
    ovak::VString GetObjectValueText(const VFormObject_runtime* inObject) const;

    // The panels' choices for the form: from another task they are posted
    // to the form's process; there the focused object takes them (the
    // font, the text colour as its line colour, the background colours as
    // its fill colour).
    void IFPD_ChangeFont(const ovak::VFont* inFont) override;
    void IFPD_ChangeForeColor(const ovak::VColor& inColor) override;
    void IFPD_ChangeDocumentBackColor(const ovak::VColor& inColor) override;
    void ICPD_ChangeColor(const ovak::VColor& inColor) override;
    void ApplyPanelChange(EPanelChange inChange, const ovak::VFont* inFont, const ovak::VColor& inColor);
    // How many panel choices the focused objects took (any task may read it).
    int32_t GetPanelChangeCount() const { return fPanelChanges; }

    // The depth of nested validations (a method that accepts again while
    // validation runs does nothing).
    int32_t GetValidationDepth() const { return fValidating; }

    // Drags over the form: objects that accept drops hear the drag passing
    // over them (onDragOver) and the drop (onDrop), in the form's process:
    // a drag that another process runs posts them there, and the last
    // drag-over cycle that ran decides whether the drop is taken.
    bool DragAccepts(const ovak::VScrap& inScrap) const override;
    void DragOver(const ovak::VPoint& inLocal, const ovak::VScrap& inScrap) override;
    void DragLeave() override;
    bool DragDrop(const ovak::VPoint& inLocal, const ovak::VScrap& inScrap) override;
    // An object asks for the press under way to drag it (a plug-in area's
    // plug-in): the drag starts once the mouse moves past the threshold
    // from inLocal (window coordinates), with inElement as the extra value
    // of the source reference; false when a drag is under way already.
    bool BeginObjectDrag(VFormObject_runtime* inObject, const ovak::VPoint& inLocal, int32_t inElement);
    void DragFinished(bool inDropped) override;
    // The begin-drag event of an object whose drag starts (the drag's
    // context installed, its pasteboard what goes with the drag): the
    // object's and the form's onBeginDragOver. A window that routes its
    // objects' events elsewhere (a built-in dialog's) answers for them;
    // non-zero refuses the drag. inPressLocal: where the press was (window
    // coordinates).
    virtual int32_t RunBeginDragEvent(VFormObject_runtime* inObject, const ovak::VPoint& inPressLocal);
    // The object pressed where a drag may start (a row of a draggable
    // list), until the mouse moves past the threshold or is released; null
    // otherwise.
    VFormObject_runtime* GetDragCandidate() const { return fDragCandidate; }
    // The release of a press that made inPressed the drag candidate, once
    // the drag it started, if any, dropped.
    virtual void DragCandidateReleased(VFormObject_runtime* inPressed) { (void)inPressed; }
    // Whether a drag that started on one of the form's objects runs.
    bool IsDraggingObject() const { return fDraggingObject; }
    // What a drag of another process posted here: a drag over, or the drop
    // on, one of the form's objects (null: it is gone, nothing runs).
    void ReceivePostedDragOver(VFormObject_runtime* inTarget, const ovak::VPoint& inGlobal,
                               const ovak::VScrap& inScrap);
    void ReceivePostedDrop(VFormObject_runtime* inTarget, uint32_t inAction, const ovak::VPoint& inGlobal,
                           const ovak::VScrap& inScrap);

protected:
    // What a form with rows does at each idle pass (a click waiting to
    // start an edition in a row).
    virtual void IdleRows(uint32_t inNow) { (void)inNow; }
    // The window became the front one (inActive) or stopped being it, once
    // the form's activation cycle ran.
    virtual void WindowActivated(bool inActive) { (void)inActive; }
    // The focus moves by the keyboard to the next object of the entry
    // order (the previous one with inBackward).
    virtual void MoveFocusByKey(bool inBackward) { (void)MoveFocus(GetTabOrder().Next(fFocus, inBackward)); }
    // A form with rows takes the mouse and keys it handles before the
    // data entry does; true when it used the event.
    virtual bool HandleRowsEvent(ovak::VEvent& inEvent, const ovak::VPoint& inLocal)
    {
        (void)inEvent;
        (void)inLocal;
        return false;
    }

private:
    // inBase combined with the form's timer, when the form takes input and
    // its method handles the timer event: a timer due at every pass gives
    // 0, a delay gives the greatest common divisor, so that each wait ends
    // at a multiple of both.
    int32_t ComputeTimerIdlingPeriod(int32_t inBase) const;
    // The innermost page subform that a click on inObject (null: on no
    // object) at inLocal falls into and that takes the focus on a click.
    VFormObject_Subform_page* FocusableSubformAt(VFormObject_runtime* inObject, const ovak::VPoint& inLocal);
    // The input form moves to the record at inRow (a new one with inNew),
    // its record saved first; it stays where it is when it refuses.
    void ChangeInputFormRecord(int32_t inRow, bool inNew);
    bool HandleOneEvent(ovak::V8ZEvent* inEvent);
    // The wheel, key and mouse events HandleOneEvent hands on, once the
    // form takes input; true when the form used the event.
    bool HandleWheel(ovak::VWheelEvent& inWheel);
    bool HandleKey(ovak::VKeyEvent& inKey);
    bool HandleMouse(ovak::VMouseEvent& inMouse);
    bool HandleMousePress(ovak::VMouseEvent& inMouse, VFormObject_runtime* inObject, const ovak::VPoint& inLocal,
                          const ovak::VPoint& inAt);
    // A press on a splitter starts dragging it, moves drag it, the release
    // ends it; true when the event went to a splitter.
    bool HandleSplitterMouse(const ovak::VMouseEvent& inMouse, const ovak::VPoint& inLocal,
                             VFormObject_runtime* inObject);
    // Moves make no events: each idle pass of a drag follows the mouse,
    // and a released button ends the drag.
    void TrackSplitterMouse();
    // A press on scroll bars (a page subform's under the mouse, the
    // innermost first, else the window's) goes to them; a dragged thumb
    // then takes the moves (and idle passes) until the release. True when
    // the event went to scroll bars.
    bool HandleScrollBarsMouse(const ovak::VMouseEvent& inMouse, const ovak::VPoint& inLocal);
    void TrackScrollBarsMouse();
    // Queues a move for each splitter of the page whose variable changed
    // since the last look (a change made while the user drags is only noted).
    // An Option-press on a draggable object waits for the mouse to move
    // past the drag threshold (at an idle pass or at the release) before
    // the drag starts; a drag under way follows the mouse and drops at the
    // release. True when the press or release went to a drag.
    bool HandleDragMouse(const ovak::VMouseEvent& inMouse, const ovak::VPoint& inLocal, VFormObject_runtime* inObject);
    void FollowObjectDrag(bool inReleased, const ovak::VPoint& inGlobal);
    // onBeginDragOver, then the drag of the object's reference; false when
    // the method refused it or no drag could start.
    bool StartObjectDrag(VFormObject_runtime* inObject, const ovak::VPoint& inGlobal);
    // The selected text of the focused entry dragged out; false when no
    // drag could start.
    bool StartTextDrag(VFormObject_TextEdit* inEntry, const ovak::VPoint& inGlobal);
    // Text dropped on an entry that drops automatically: text moved from
    // another entry leaves it first (in its own process, posted there), the
    // entry takes the focus and the text. False when nothing was dropped
    // (the moved text then goes back where it was).
    bool DropTextOn(VFormObject_TextEdit* inEntry, const ovak::VPoint& inLocal, const ovak::VScrap& inScrap);
    // The drag-over cycle of the object under the mouse.
    // inEntered: the drag has just come over the object (a plug-in area hears
    // it as an entry rather than a move).
    void RunDragOver(VFormObject_runtime* inTarget, const ovak::VPoint& inLocal, const ovak::VScrap& inScrap,
                     bool inEntered = false);
    // Whether the object takes the drag: droppable, or a list box whose
    // own row passes over it.
    bool AcceptsDragOver(VFormObject_runtime* inObject, const ovak::VScrap& inScrap) const;
    void ReceivePanelChange(EPanelChange inChange, const ovak::VFont* inFont, const ovak::VColor& inColor);
    bool CommitFocusedEntry();
    // The onResize left for the end of a cycle runs, once no cycle runs.
    void CheckDeferredResize();
    // Whether the process prints now (it holds the printer); a job opened
    // during the outermost event and still open at its end is cancelled.
    bool CheckWasImp() const;
    void CheckCloseImp();
    // Whether a field that the structure makes mandatory has no value in
    // the record of the form's table or in one of its subrecords, checked
    // in field order; the first one found is told in one alert.
    bool CheckMandatoryFields();
    bool xgetobli(VDBTableContext* inTable);
    // The click cycle of the accept and cancel shortcuts: the form method
    // hears onClick with no object; false when a method rejected the entry
    // (the close is then withdrawn).
    bool qselectnum();
    // Before a button's event: the record edited in a row of the list
    // subform that holds the focus is saved (it stays edited there).
    void SaveRecordOfFocusedListSubform();
    void Alert(const ovak::VString& inMessage);
    // The object under the mouse (shown, null for none) after a move: the
    // one left is told first, then the one entered; the same object is
    // told that the mouse moved over it. The object is kept by its UUID, so
    // one gone meanwhile (its form closed, a page changed) is not told.
    void FollowMouseOver(VFormObject_runtime* inObject, const ovak::VPoint& inLocal, bool inInWindow = true);
    VFormObject_runtime* FindMouseOverObject() const;
    // At an idle pass, with no button down and nobody holding the mouse:
    // the mouse moved since the last look is followed over the objects
    // (outside the window, over none). Moves make no event of a process.
    void FollowMouseAtIdle();
    // The mouse rests at a point of the window (after the objects were told
    // it moved there): the tip of the object under it (the developer's tip
    // when asked for), list boxes following the cell under it, the hover
    // and the cursor of the control under it.
    void HoverAt(const ovak::VPoint& inLocal, const ovak::VPoint& inGlobal);

    void InstallView();
    void UninstallView();
    // Windows the form's methods open and leave open on the process's
    // window stack are closed after each outermost cycle: the stack's size
    // is taken before onLoad, and windows above it that no form uses go.
    // Not for internal dialogs, message windows (their window is the
    // method's own) or modeless dialogs (the calling process's own code
    // opens windows beside them).
    void RecordWindowCount();
    void DisposeFreeWindows();

    // The form's menu cycle: with a method, the method runs with the form
    // event onMenuSelect; then the form method with onMenuSelect.
    void RunMenuCycle(const ovak::VString* inMethod);
    // Whether the data entry takes the menu choices posted to its process.
    bool TakesMenuChoices() const;
    // Runs the process's menu bar item of that item reference (or, when
    // there is none, of that shortcut) as a system command, when it exists
    // and is enabled.
    void RunMenuBarItemForCommand(const char* inCommandID, const char* inShortcut);

    ovak::VWindow fWindow;
    int64_t fWindowCountAtOpen = -1;   // none recorded
    // The form's menu bar; whether the process's bars were saved at
    // opening (restored at closing).
    int32_t fMenuBarNumber = 0;
    bool fMenuBarsSaved = false;
    bool fLoopHandsCommands = false;
    V8ZNSView* fView = nullptr;
    int32_t fPaintCycle = 0;
    ovak::VRefPtr<VFormDurations> fDrawingDurations;
    ovak::VRefPtr<VFormDurations> fResizeDurations;
    VFormObject_runtime* fFocus = nullptr;
    bool fHasMouseOver = false;
    ovak::VUUID fMouseOverUUID;
    bool fHasMouseLook = false;
    ovak::VPoint fMouseLook;   // global, at the last look
    bool fDone = false;
    bool fReplaceOnType = false;   // the focused entry's text is selected whole
    bool fAccepted = false;
    bool fModeless = false;
    bool fMessageWindow = false;
    ovak::VRefPtr<ovak::VMessageDialogInfo> fMessageInfo;
    bool fSuspended = false;
    ovak::VRect fSizeWhenSuspended;   // the window's content when a form came over this one
    bool fAcceptsInteraction = true;
    bool fQuittingAtCreation = false;
    bool fHilited = true;
    ovak::VString fActionName;
    bool fHasScrollBars = false;
    bool fKeyboardFocus = false;
    bool fActivatedOnce = false;
    int32_t fValidating = 0;
    int32_t fPendingPage = -1;
    int32_t fPendingSubformChanges = 0;
    ovak::VRefPtr<VFormObjectRef> fObjectToGo;
    bool fFocusToRemove = false;
    const ovak::VMouseEvent* fPendingMouse = nullptr;
    bool fRejected = false;
    int16_t fRejectedTable = 0, fRejectedField = 0;
    ovak::VRefPtr<VFormObjectRef> fPendingSelection;
    int32_t fSelectionStart = -1, fSelectionEnd = -1;
    ovak::VRefPtr<VFormObjectRef> fListToEdit;
    int32_t fListItemToEdit = -1;
    // Selects the pending selection in the object taking the focus when it
    // is the selection's object.
    void ApplyPendingSelection(VFormObject_runtime* inFocus);
    int32_t fProcess = 0;
    std::atomic<int32_t> fPendingCalls{0};   // outside calls posted since the last idle pass
    std::mutex fWorkerLock;
    std::vector<ovak::VRefPtr<ovak::V8ZWorkerMessage>> fWorkerMessages;   // guarded by fWorkerLock
    ovak::VString fCloseBoxMethod;
    bool fSkipMandatoryCheck = false;
    bool fDeferredResize = false;   // onResize waits for the end of the cycle
    std::function<void()> fDeferredPluginRun;
    int32_t fLoadedRecordNumber = -1;
    bool fRecordEditable = false;
    bool fEditsRecord = true;
    // The redisplay asked of every form that the data entry last made.
    uint32_t fSynchronizeStamp = 0;
    static std::atomic<uint32_t> sForcedSynchronizeStamp;
    std::atomic<uint64_t> fIdlePasses{0};
    bool fFastIdleRequested = false;
    std::atomic<int32_t> fPanelChanges{0};
    // Events being handled, and whether the process printed when the
    // outermost began.
    int32_t fEventNesting = 0;
    bool fWasPrinting = false;
    ovak::VRect fDesignRect;
    ovak::VRect fOpenContent;
    // The scroll bars (of this form or of a page subform) following a
    // dragged thumb from the press to the release, and where the form of
    // those bars lies in the window.
    ovak::VRefPtr<VFormScroller> fTrackingScroller;
    ovak::VPoint fTrackingOrigin;
    // The last press went to scroll bars: its release is theirs.
    bool fScrollBarsPressed = false;
    // The splitter being dragged, from the press to the release.
    std::unique_ptr<VFormObjectSliderTracker> fSliderTracker;
    // Drag and drop: the object pressed for a drag, where, and whether its
    // drag runs; the object the drag passes over.
    VFormObject_runtime* fDragCandidate = nullptr;
    VFormObject_runtime* fAskedDragSource = nullptr;   // by BeginObjectDrag, with its element
    int32_t fAskedDragElement = 0;
    // The press was on the selected text of the focused entry: its text,
    // not the object, is dragged.
    bool fTextDrag = false;
    ovak::VPoint fDragDownLocal;
    bool fDraggingObject = false;
    uint32_t fDragAction = 0;
    VFormObject_runtime* fDragOverObject = nullptr;
    VFormObject_runtime* fDragSource = nullptr;
    // A drag over posted by another process's drag and not run yet.
    std::atomic<bool> fDragOverPosted{false};
    // Another process's drag came over a new object: its form's process
    // hears the entry with the next posted drag over; a plug-in area that
    // refused it is passed by until the drag leaves.
    std::atomic<bool> fDragOverEntered{false};
    bool fDragOverRefused = false;
    // Splitter moves asked for by the language, in their order.
    std::vector<std::pair<VFormObject_runtime*, int16_t>> fSlides;
    // The window dragged by the mouse: the last (floored) mouse point.
    bool fDraggingWindow = false;
    ovak::VPoint fWindowDragMouse;
    // The input form over a list (owned), the list, and its form's
    // description; on the input form, the data entry of the list.
    std::unique_ptr<saisierec_runtime> fInputForm;
    VFormListContext* fInputList = nullptr;
    ovak::VRefPtr<ovak::IRefCountable> fInputFormInfo;
    bool fInputListEditable = false;   // the list lets its records be modified
    bool fInputEditable = false;       // the record shown may be saved
    bool fInputAddMode = false;
    int32_t fInputLoaded = 0;   // the record shown, -3 for a new one
    saisierec_runtime* fParentEntry = nullptr;
};

// Whether the process of a form context shows its debugger window (the
// calling process's for a context outside a data entry).
bool IsContextShowingDebugWindow(const VFormContext* inContext);

// Error of a dialog asked for without a window on the window stack.
constexpr int32_t kErr_NoWindowOnStack = -9909;

// The form data object (may be null) is kept by the form while it runs.
// Shows the form modally in the top window of the calling process's
// window stack until it is accepted or cancelled (a form shown there
// before is suspended meanwhile). The answer is true for accept;
// *outError (when given) gets 0, -9909 without a window, or -9988 when
// the form cannot be loaded. inWillClose (when given) runs once the form
// is done, before it unloads: its variables and objects are still there.
bool dialogue(VDBLanguageContext* inContext, ovak::V8ZDatabase* inDatabase, ovak::VJSONForm* inForm, int32_t* outError,
              ovak::VJSONObject* inFormData = nullptr, const std::function<void()>& inWillClose = nullptr);
// Loads the form into a data entry made on a window and runs it modally
// (the form shown there before waits suspended); true for accept, -9988 in
// *outError when the form cannot be loaded. Each time the entry asks to
// close, inAfterClose (when given) may keep it going: true when it forgot
// the close or showed the entry again. inAfterOpen (when given) runs once
// the form is open, before the first event: it may set what the objects
// show. inEnds (when given) is asked at each turn of the loop: true ends
// the entry, cancelled.
bool RunDataEntryModally(saisierec_runtime& ioEntry, ovak::VJSONForm* inForm, int32_t* outError,
                         const std::function<bool(saisierec_runtime&)>& inAfterClose = nullptr,
                         const std::function<void(saisierec_runtime&)>& inAfterOpen = nullptr,
                         const std::function<bool()>& inEnds = nullptr);
// Opens the form as a modeless dialog in the top window of the calling
// process's window stack, which leaves the stack and belongs to the
// dialog from then on; returns at once. Refused with -9909 (false) when
// the stack has no window, when its top is the process's base window,
// when that window already shows a form and for a sheet window.
bool RunModelessDialog(VDBLanguageContext* inContext, ovak::V8ZDatabase* inDatabase, ovak::VJSONForm* inForm,
                       int32_t* outError, ovak::VJSONObject* inFormData = nullptr);

// The same for a data entry the caller made on the top window of the
// stack (of the calling process): the window leaves the stack and the
// entry runs modeless there, idled and closed by the process's loop as
// any modeless dialog. False when the form does not load: the entry is
// then cancelled and the next idle pass closes it with its window.
// inLoaded (optional) runs once the form is loaded, before its first page
// opens (the owner gives its objects what they need then).
bool OpenModelessDataEntry(saisierec_runtime* ioEntry, ovak::VWindowStack& ioStack, ovak::VJSONForm* inForm,
                           const std::function<void(saisierec_runtime&)>& inLoaded = {});

// Closes a modeless dialog the calling process runs, with its window (a
// data entry that a loop owns is left to its loop).
void CloseModelessDialog(saisierec_runtime* inEntry);

// Hands an event of the calling process to the data entry of the event's
// window (an event without one, or null, goes to inEntry as an idle
// event); a modeless data entry that the event closed is disposed of.
// True when a data entry used the event.
bool drivesaisie(saisierec* inEntry, ovak::V8ZEvent* inEvent);
// Idle pass over the modeless dialogs of the calling process: each gets
// its idle time, and one whose close was asked for and that runs no
// method is closed with its window.
void IdleModelessDialogs();
// One turn of a modal wait of the calling process: the next event that
// needs handling, waited for at most the forms' idling period, goes to the
// data entry of its window, then the modeless dialogs get their idle time.
// Windows of their own (an editor's) run their modal loops on it.
void ServeNextProcessEvent();
// Closes the modeless dialogs of the calling process whose windows have a
// close box: by force, or when their close box handling agrees. True when
// none was left open.
bool CloseAutoCloseModelessDialogs(bool inForce);
// Runs the events of the calling process until its modeless dialogs
// without close box have ended, then closes the others by force (the
// end of a cooperative process).
void WaitForModelessDialogs();
// How long, in ticks, the calling process may wait for its next event so
// that each of its forms gets its idle pass at its own period (0: do not
// wait; 6 without forms).
int32_t GetIdlingPeriodForAllFormsInCurrentProcess();
// The same for the forms given.
int32_t GetIdlingPeriodForForms(const std::vector<saisierec*>& inForms);
