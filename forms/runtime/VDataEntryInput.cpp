// The input of a data entry: the event dispatch, the wheel, keys (offered
// to the objects at the steps of DoFormKey), mouse presses and releases,
// the form's scroll bars, window drags, and the drags and drops of objects
// and text.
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

namespace {

using formevent::kEvent_Click;
using formevent::kEvent_DoubleClick;

// The virtual key code of Backspace, which the data entry acts on.
constexpr uint16_t kKey_Backspace = 51;

}   // namespace

bool saisierec_runtime::HandleEvent(V8ZEvent* inEvent)
{
    // The outermost event notes whether the process prints: a print job
    // that its methods opened and left open is cancelled at its end.
    // The menus' edit commands chosen before a click or key act before it
    // (the form idles only when no event waits: a click just after a
    // shortcut would come first).
    if (fEventNesting == 0 && inEvent != nullptr && inEvent->IsMouseOrKey())
        HandlePostedEditCommands(inEvent->GetQueuedNumber());
    const bool outermost = fEventNesting++ == 0;
    if (outermost)
        fWasPrinting = CheckWasImp();
    // Objects ask for their own redraw when their values or typed text
    // change.
    const bool handled = HandleOneEvent(inEvent);
    // The epilogue of every event: a quit asked for meanwhile cancels.
    CheckQuit();
    --fEventNesting;
    if (outermost)
        CheckCloseImp();
    return handled;
}

bool saisierec_runtime::CheckWasImp() const { return IsPrinterHeldByCurrentTask(); }

void saisierec_runtime::CheckCloseImp()
{
    if (!fWasPrinting && CheckWasImp())
        CancelPrinterJob();
}

bool IsContextShowingDebugWindow(const VFormContext* inContext)
{
    const saisierec* entry = inContext != nullptr ? inContext->GetZ() : nullptr;
    return IsProcessShowingDebugWindow(entry != nullptr ? entry->GetProcess8ZID() : processid());
}

bool saisierec_runtime::AcceptUserInteraction(bool inBringToFront, bool inAskScheduler)
{
    bool accepts = true;
    if (IsContextShowingDebugWindow(this)) {
        accepts = false;
    } else if (fInputForm) {
        accepts = false;
    } else {
        VRefPtr<VWindowStack> stack = AdoptRef(RetainProcessWindowStack(fProcess));
        const bool held = stack && !fWindow.IsNull() && stack->FindWindow(fWindow);
        const VWindow top = held ? stack->GetTopWindow() : VWindow();
        const bool covered = held && !(top == fWindow);
        if (GetCycleDepth() == 0) {
            // A window of the stack above this one takes the input. A
            // window outside its process's stack takes it only for a
            // modeless dialog (its window left the stack) or an internal
            // dialog. A window of a process without a window stack (no
            // language process) is not concerned.
            accepts = held ? !covered : !stack || fModeless || IsInternalDialog();
        } else {
            // A method of the form runs: a key or a press waits for it.
            accepts = !inAskScheduler;
        }
        if (!accepts && inBringToFront && covered && !top.IsNull())
            mySelectWindow(top);
    }
    if (inAskScheduler)
        fAcceptsInteraction = accepts;
    return accepts;
}

bool saisierec_runtime::HandleOneEvent(V8ZEvent* inEvent)
{
    if (fDone)
        return false;
    if (GetCycleDepth() == 0 && fValidating == 0)
        CycleStarted();
    if (GetEventRecord(inEvent).what == kWhat_WindowEvent) {
        HandleActivate();
        return true;
    }
    auto* app = dynamic_cast<V8ZApplicationEvent*>(inEvent);
    VEvent* event = app != nullptr ? app->GetToolboxEvent() : nullptr;
    CheckRemoveTip(event);
    if (event == nullptr || fDone)
        return false;
    {
        // The user's presses, releases (a button acts at its release),
        // keys and wheel are dropped while the form takes no input; the
        // drags a press began still end at their release.
        auto* mouse = dynamic_cast<VMouseEvent*>(event);
        auto* key = dynamic_cast<VKeyEvent*>(event);
        const bool dragging =
            fDraggingWindow || fSliderTracker || fDraggingObject || fDragCandidate != nullptr || fTrackingScroller;
        const bool userInput = dynamic_cast<VWheelEvent*>(event) != nullptr ||
                               (key != nullptr && key->GetSubKind() == kEventSub_KeyDown) ||
                               (mouse != nullptr && (mouse->GetSubKind() == kEventSub_MouseDown ||
                                                     (mouse->GetSubKind() == kEventSub_MouseUp && !dragging)));
        if (userInput && !AcceptUserInteraction(true, true))
            return true;
    }
    if (auto* wheel = dynamic_cast<VWheelEvent*>(event))
        return HandleWheel(*wheel);
    if (auto* key = dynamic_cast<VKeyEvent*>(event))
        return HandleKey(*key);
    if (auto* mouse = dynamic_cast<VMouseEvent*>(event))
        return HandleMouse(*mouse);
    return false;
}

bool saisierec_runtime::HandleWheel(VWheelEvent& inWheel)
{
    const VPoint local = fWindow.GlobalToLocal(inWheel.GetPosition());
    // The object under the mouse scrolls what it shows (a list's rows, a
    // text, a plug-in's or a framed object's view) while it can.
    if (VFormObject_runtime* hit = HitTest(local);
        hit != nullptr && hit->DoFormScrollWheel(inWheel, ToFormPoint(hit, local)))
        return true;
    // A page subform under the mouse scrolls its form (the innermost
    // with scroll bars first); the window's form scrolls otherwise.
    if (ScrollSubformsByWheel(*this, local, inWheel))
        return true;
    if (VFormScroller* scroller = GetScroller())
        (void)scroller->HandleScrollWheel(inWheel);
    return true;
}

bool saisierec_runtime::HandleKey(VKeyEvent& inKey)
{
    using Stage = VFormObject_runtime::EFormKeyStage;
    using Answer = VFormObject_runtime::EFormKeyAnswer;
    VKeyEvent* key = &inKey;
    // The focused object sees every key first, down and up (a plug-in
    // area, a component area); one it only saw (Return, Enter or Escape
    // of a plug-in area) still accepts or cancels the form.
    if (fFocus != nullptr) {
        const Answer first = fFocus->DoFormKey(Stage::kFirst, *key);
        if (first == Answer::kUsed || first == Answer::kUnused)
            return true;
        if (first == Answer::kSeen && (key->GetSubKind() != kEventSub_KeyDown || fDone))
            return true;
    }
    if (key->GetSubKind() != kEventSub_KeyDown)
        return true;
    if ((fFocus == nullptr || !fFocus->IsEntry()) && HandleRowsEvent(*key, VPoint{}))
        return true;
    const VString& text = key->GetText();
    const UniChar c = text.GetLength() == 1 ? text[0] : 0;
    const uint16_t code = key->GetKeyCode();
    // A list box editing one of its cells takes the keys first.
    for (VFormObject_runtime* object : GetChain())
        if (object->DoFormKey(Stage::kEditingCell, *key) == Answer::kUsed)
            return true;
    // The focused object's own keys (a list subform, a list box, a list
    // view, a styled-document area), before the keyboard shortcuts.
    if (fFocus != nullptr) {
        const Answer before = fFocus->DoFormKey(Stage::kBeforeShortcuts, *key);
        if (before == Answer::kUsed)
            return true;
        if (before == Answer::kUnused)
            return false;
    }
    // Keyboard shortcuts of the controls, then the keys of a focused
    // control (a framed object's, its list window's, space, return, the
    // arrows of radio groups).
    if (VFormObject_Control* target = FindShortcutControl(GetChain(), text, code, key->GetModifiers())) {
        (void)target->DoShortcut();
        return true;
    }
    if (fFocus != nullptr && fFocus->DoFormKey(Stage::kAfterShortcuts, *key) == Answer::kUsed)
        return true;
    // The scrolling keys move the form (outside an entry being typed
    // into for the arrows); the key goes on all the same. A focused
    // object with a form of its own (a page subform) takes them for it.
    struct KeyMap {
        uint16_t fKey, fScroll;
        bool fArrow;
    };
    static const KeyMap kKeys[] = {{116, kScrollKey_PageUp, false}, {121, kScrollKey_PageDown, false},
                                   {119, kScrollKey_End, false},    {115, kScrollKey_Home, false},
                                   {123, kScrollKey_Left, true},    {126, kScrollKey_Up, true},
                                   {124, kScrollKey_Right, true},   {125, kScrollKey_Down, true}};
    if (fFocus != nullptr)
        for (const KeyMap& k : kKeys)
            if (k.fKey == code && fFocus->DoFormScrollKey(k.fScroll))
                return true;
    if (VFormScroller* scroller = GetScroller()) {
        for (const KeyMap& k : kKeys)
            if (k.fKey == code && (!k.fArrow || fFocus == nullptr || !fFocus->IsEntry()))
                (void)scroller->HandleKey(k.fScroll);
    }
    if (VFormObject_runtime::IsTabKey(*key)) {
        MoveFocusByKey((key->GetModifiers() & kModifier_Shift) != 0);
        return true;
    }
    if (VFormObject_runtime::IsReturnKey(*key)) {
        // A multi-line text keeps return and enter for its line breaks.
        if (fFocus == nullptr || fFocus->DoFormKey(Stage::kReturn, *key) == Answer::kPass)
            if (CommitFocusedEntry() && qselectnum())
                (void)Accept();
        return true;
    }
    if (VFormObject_runtime::IsEscapeKey(*key)) {
        if (qselectnum())
            Cancel();
        return true;
    }
    if (fFocus != nullptr && fFocus->DoFormKey(Stage::kTyped, *key) == Answer::kUsed)
        return true;
    if (fFocus != nullptr && fFocus->IsEntry() && (code == kKey_Backspace || c == 8)) {
        VString edited = fReplaceOnType ? VString() : fFocus->GetEditText();
        fReplaceOnType = false;
        if (edited.GetLength() > 0)
            edited.Truncate(edited.GetLength() - 1);
        fFocus->SetEditText(edited, true);
        fFocus->Inval(false, true);   // the entry redraws its own text
        return true;
    }
    if (fFocus != nullptr && fFocus->IsEntry() && (key->GetModifiers() & kModifier_TextInput) != 0) {
        VString edited = fReplaceOnType ? VString() : fFocus->GetEditText();
        fReplaceOnType = false;
        edited.AppendString(text);
        fFocus->SetEditText(edited, true);
        fFocus->Inval(false, true);
    }
    return true;
}

bool saisierec_runtime::HandleMouse(VMouseEvent& inMouse)
{
    using Stage = VFormObject_runtime::EFormMouseStage;
    // The object holding the mouse, as the data entry's objects are.
    const auto CapturedObject = [this] { return dynamic_cast<VFormObject_runtime*>(GetCapture()); };
    VMouseEvent* mouse = &inMouse;
    // The methods the event runs read it as their mouse event.
    struct PendingMouse {
        const VMouseEvent*& fSlot;
        const VMouseEvent* fPrevious;
        ~PendingMouse() { fSlot = fPrevious; }
    } pending{fPendingMouse, std::exchange(fPendingMouse, mouse)};
    // A window dragged by the mouse takes the moves and the release.
    if (fDraggingWindow && mouse->GetSubKind() != kEventSub_MouseDown) {
        (void)TrackDragingWindow(mouse->GetPosition());
        if (mouse->GetSubKind() == kEventSub_MouseUp)
            fDraggingWindow = false;
        return true;
    }
    const VPoint local = fWindow.GlobalToLocal(mouse->GetPosition());
    // A drag a list view's delegate started from this window drops at
    // the release as the form's own drags do.
    if (!fDraggingObject && mouse->GetSubKind() == kEventSub_MouseUp && VDragAndDrop::Get().IsDragging() &&
        VDragAndDrop::Get().GetSource() != nullptr && VDragAndDrop::Get().GetSource() == fWindow.GetContentView() &&
        CapturedObject() != nullptr &&
        CapturedObject()->DoFormMouse(Stage::kDrop, *mouse, local, ToFormPoint(CapturedObject(), local))) {
        (void)VDragAndDrop::Get().Drop(mouse->GetPosition());
        return true;
    }
    // The release of a drag under way drops it, whoever followed the press.
    if (fDraggingObject && mouse->GetSubKind() == kEventSub_MouseUp) {
        if (auto* captured = dynamic_cast<VFormObject_Control*>(GetCapture())) {
            captured->ReleaseTracker();
            captured->ReleaseCapture();
        }
        return HandleDragMouse(*mouse, local, HitTest(local));
    }
    // An object holding the mouse for itself (a plug-in area, a component
    // area) gets its moves and its release.
    if (VFormObject_runtime* captured = CapturedObject();
        captured != nullptr && captured->DoFormMouse(Stage::kCaptured, *mouse, local, ToFormPoint(captured, local)))
        return true;
    // Scroll bars pressed or following a dragged thumb.
    if (HandleScrollBarsMouse(*mouse, local))
        return true;
    // A click being followed: every mouse event goes to its control.
    if (auto* captured = dynamic_cast<VFormObject_Control*>(GetCapture())) {
        // Not while the form takes no input: the control's own click
        // may be what runs the method that waits (its release then
        // ends the capture).
        if (!AcceptUserInteraction(false, true))
            return true;
        if (mouse->GetSubKind() == kEventSub_MouseUp) {
            // The focused entry's text is validated before the click acts.
            if (captured != fFocus && !CommitFocusedEntry()) {
                captured->ReleaseTracker();
                captured->ReleaseCapture();
                return true;
            }
            if (captured != fFocus && captured->IsButton())
                SaveRecordOfFocusedListSubform();
            captured->DoMouseUp(ToFormPoint(captured, local));
        } else if (mouse->GetSubKind() == kEventSub_MouseMoved) {
            captured->DoMouseMove(ToFormPoint(captured, local));
        }
        return true;
    }
    // The open list window of the focused control takes the press.
    if (auto* control = dynamic_cast<VFormObject_Control*>(fFocus); mouse->GetSubKind() == kEventSub_MouseDown &&
                                                                    control != nullptr &&
                                                                    control->DoListWindowClick(mouse->GetPosition()))
        return true;
    if (mouse->GetSubKind() == kEventSub_MouseDown && HandleRowsEvent(*mouse, local))
        return true;
    VFormObject_runtime* object = HitTest(local);
    // Where the mouse is in the form of the object under it (a page
    // subform's objects have their own coordinates).
    VPoint at = ToFormPoint(object, local);
    // An object pressed for a drag, or its drag, takes the mouse.
    if (HandleDragMouse(*mouse, local, object))
        return true;
    // A pressed splitter follows the mouse until the release.
    if (HandleSplitterMouse(*mouse, local, object))
        return true;
    if (mouse->GetSubKind() == kEventSub_MouseMoved) {
        fHasMouseLook = true;
        fMouseLook = mouse->GetPosition();
        FollowMouseOver(object, local);
        HoverAt(local, mouse->GetPosition());
        return true;
    }
    if (mouse->GetSubKind() == kEventSub_MouseDown)
        return HandleMousePress(*mouse, object, local, at);
    // A release over an object that takes it itself (a plug-in area).
    if (object != nullptr && mouse->GetSubKind() == kEventSub_MouseUp &&
        object->DoFormMouse(Stage::kRelease, *mouse, local, at))
        return true;
    // List boxes finish what a press left pending at its release.
    if (mouse->GetSubKind() == kEventSub_MouseUp)
        for (VFormObject_runtime* other : GetChain())
            (void)other->DoFormMouse(Stage::kReleaseAnywhere, *mouse, local, ToFormPoint(other, local));
    auto* clicked = dynamic_cast<VFormObject_Control*>(object);
    // Buttons that no tracker followed, and invisible buttons, act at
    // the release.
    const lienobj* clickedRecord = clicked != nullptr ? clicked->GetActiveRecord() : nullptr;
    const bool invisibleButton = clickedRecord != nullptr && clickedRecord->controlKind == kControlKind_InvisibleButton;
    if (mouse->GetSubKind() == kEventSub_MouseUp && object != nullptr && (object->IsButton() || invisibleButton) &&
        (clicked == nullptr || !clicked->IsClickTracked())) {
        // A click validates what the focused entry holds first, and
        // saves the record a focused list subform edits.
        if (!CommitFocusedEntry())
            return true;
        SaveRecordOfFocusedListSubform();
        // The click event and the button's standard action; a push
        // button is pressed while they run, as a tracked click leaves it.
        if (clicked != nullptr) {
            if (IsPushButton(clicked->GetRecord()))
                (void)clicked->SetLongValue(1);
            // An invisible button tells a double click apart.
            const bool doubleClick = invisibleButton && mouse->GetClickCount() >= 2;
            clicked->Invoke(doubleClick ? kEvent_DoubleClick : kEvent_Click);
        } else
            (void)ExecuteCycle(kEvent_Click, object);
    }
    return true;
}

// A press on the object under the mouse (null: none), at inLocal in the
// window and inAt in the object's form.
bool saisierec_runtime::HandleMousePress(VMouseEvent& inMouse, VFormObject_runtime* inObject, const VPoint& inLocal,
                                         const VPoint& inAt)
{
    VMouseEvent* mouse = &inMouse;
    VFormObject_runtime* object = inObject;
    const VPoint& local = inLocal;
    const VPoint& at = inAt;
    // A click in a page subform whose form does not hold the focus
    // gives the focus to the subform object first; a refusal of
    // the object that had it ends the click.
    if (VFormObject_Subform_page* around = FocusableSubformAt(object, local);
        around != nullptr && (fFocus == nullptr || !fFocus->BelongsToFormContext(around->GetSubForm())) &&
        !MoveFocus(around))
        return true;
    if (object != nullptr && object->IsFocusable()) {
        auto* edit = dynamic_cast<VFormObject_TextEdit*>(object);
        const bool wasFocused = object == fFocus;
        if (edit != nullptr && !wasFocused)
            edit->SetFocusMode(VFormObject_TextEdit::kFocus_Click);
        // A click that the focused entry's text refuses goes no further.
        if (!MoveFocus(object))
            return true;
        // The click puts the caret where it falls; a contextual click
        // in the focused entry keeps its selection for the menu.
        // A press on the selected text that may drag it places the
        // caret only at its release.
        if (edit != nullptr && fFocus == object && !(wasFocused && mouse->IsContextualClick())) {
            const bool mayDragText = fTextDrag && fDragCandidate == edit;
            if (!mayDragText)
                edit->ClickAt(at, (mouse->GetModifiers() & kModifier_Shift) != 0);
            // A double click selects a word, a triple click the text.
            if (!mayDragText && mouse->GetClickCount() >= 2 && !mouse->IsContextualClick())
                edit->SelectUnitAt(at, std::min(mouse->GetClickCount(), 3));
            if (!mouse->IsContextualClick() && edit->DisplayListChoice() && mayDragText) {
                fDragCandidate = nullptr;
                fTextDrag = false;
            }
        }
    }
    if (auto* list = dynamic_cast<VFormObject_Subform_list*>(object))
        return list->HandleMouseDown(*mouse, at);
    if (auto* area = dynamic_cast<IFormPluginArea*>(object); area != nullptr && object->AcceptClic(-1, true)) {
        area->DoMouseDown(*mouse);
        return true;
    }
    if (auto* web = dynamic_cast<VFormObject_CPlugin*>(object); web != nullptr && web->AcceptClic(-1, true)) {
        web->DoMouseDown(at);
        return true;
    }
    if (auto* view = dynamic_cast<VFormObject_listView*>(object); view != nullptr && view->AcceptClic(-1, true)) {
        view->HandleMouseDown(*mouse, at);
        return true;
    }
    if (auto* framed = dynamic_cast<VFormFrame_Base*>(object); framed != nullptr && framed->AcceptClic(-1, true)) {
        (void)framed->DoFrameMouseDown(at, mouse->GetModifiers(), mouse->IsContextualClick());
        return true;
    }
    if (auto* grid = dynamic_cast<IEntryListBox*>(object); grid != nullptr && object->AcceptClic(-1, true)) {
        (void)grid->HandleMouseEvent(*mouse, at);
        return true;
    }
    if (auto* control = dynamic_cast<VFormObject_Control*>(object); control != nullptr && control->AcceptClic(-1, true))
        (void)control->DoMouseDown(at, mouse->GetClickCount() >= 2, mouse->IsContextualClick());
    return true;
}

// ---------------------------------------------------------------------------
// Scroll bars under the mouse

namespace {

VMouseInfo MouseInfoOf(const VMouseEvent& inMouse)
{
    VMouseInfo info;
    info.fGlobal = inMouse.GetPosition();
    info.fModifiers = inMouse.GetModifiers();
    info.fTicks = inMouse.GetTicks();
    info.fClickCount = inMouse.GetClickCount();
    return info;
}

// Whether the scroll bars are still those of the form or of one of the
// forms shown inside it (a page closed or a form changed drops them).
bool ShowsScroller(const VFormContext_runtime* inForm, const VFormScroller* inScroller)
{
    if (inForm == nullptr || inScroller == nullptr)
        return false;
    if (inForm->GetScroller() == inScroller)
        return true;
    for (VFormObject_runtime* object : inForm->GetChain())
        if (ShowsScroller(inForm->GetSubformContext(object), inScroller))
            return true;
    return false;
}

}   // namespace

bool saisierec_runtime::HandleScrollBarsMouse(const VMouseEvent& inMouse, const VPoint& inLocal)
{
    const OsType kind = inMouse.GetSubKind();
    if (kind != kEventSub_MouseDown) {
        // The release of a press on the bars is theirs, whatever lies under
        // it; so are the moves of a dragged thumb.
        VRefPtr<VFormScroller> scroller = fTrackingScroller;
        if (scroller && !ShowsScroller(this, scroller.Get()))
            scroller = fTrackingScroller = nullptr;
        const VPoint at{inLocal.x - fTrackingOrigin.x, inLocal.y - fTrackingOrigin.y};
        if (kind == kEventSub_MouseMoved && scroller) {
            (void)scroller->HandleMouseMoved(at, MouseInfoOf(inMouse));
            return true;
        }
        if (kind != kEventSub_MouseUp || !fScrollBarsPressed)
            return false;
        fScrollBarsPressed = false;
        fTrackingScroller = nullptr;
        if (scroller)
            (void)scroller->HandleMouseUp(at, MouseInfoOf(inMouse));
        return true;
    }
    fScrollBarsPressed = false;
    fTrackingScroller = nullptr;
    VPoint origin;
    VFormScroller* scroller = FindSubformScrollBarsAt(this, inLocal, origin);
    EFormScrollerType bar = kFormScroller_Vertical;
    if (scroller == nullptr && GetScroller() != nullptr && GetScroller()->HitTest(inLocal, bar)) {
        scroller = GetScroller();
        origin = VPoint{};
    }
    if (scroller == nullptr)
        return false;
    const VPoint at{inLocal.x - origin.x, inLocal.y - origin.y};
    (void)scroller->HandleMouseDown(at, MouseInfoOf(inMouse));
    fScrollBarsPressed = true;
    // A pressed thumb follows the mouse until the release event, or the
    // idle pass that finds the button up (the window's mouse then).
    if (scroller->IsTracking()) {
        fTrackingScroller = scroller;
        fTrackingOrigin = origin;
    }
    return true;
}

void saisierec_runtime::TrackScrollBarsMouse()
{
    if (!fTrackingScroller)
        return;
    const VWindowServer& server = VWindowServer::Get();
    VRefPtr<VFormScroller> scroller = fTrackingScroller;
    const VPoint local = fWindow.IsNull() ? VPoint{} : fWindow.GlobalToLocal(server.GetMousePosition());
    const VPoint at{local.x - fTrackingOrigin.x, local.y - fTrackingOrigin.y};
    VMouseInfo info;
    info.fGlobal = server.GetMousePosition();
    if (fDone || fWindow.IsNull() || !ShowsScroller(this, scroller.Get())) {
        fTrackingScroller = nullptr;
        return;
    }
    (void)scroller->HandleMouseMoved(at, info);
    if (!server.IsMouseButtonDown()) {
        fTrackingScroller = nullptr;
        (void)scroller->HandleMouseUp(at, info);
    }
}

// ---------------------------------------------------------------------------
// Dragging the window by the mouse

void saisierec_runtime::StartDragingWindow(const VMouseEvent* inMouse)
{
    // Only a press whose release is still to come.
    if (inMouse == nullptr || fWindow.IsNull() || !VWindowServer::Get().IsMouseButtonDown())
        return;
    const VPoint at = VWindowServer::Get().GetMousePosition();
    fWindowDragMouse = VPoint{std::floor(at.x), std::floor(at.y)};
    fDraggingWindow = true;
}

bool saisierec_runtime::TrackDragingWindow(const VPoint& inGlobal)
{
    if (!fDraggingWindow || fWindow.IsClosed())
        return false;
    const VPoint point{std::floor(inGlobal.x), std::floor(inGlobal.y)};
    if (point.x == fWindowDragMouse.x && point.y == fWindowDragMouse.y)
        return true;
    const VRect content = fWindow.GetContentRect();
    const VRect frame = fWindow.GetFrame();
    // The title bar stays below the 22-point menu bar.
    const double top = 22 + (frame.height - content.height);
    const double y = std::max(top, content.y + point.y - fWindowDragMouse.y);
    VWindowServer::Get().MoveTo(fWindow, content.x + point.x - fWindowDragMouse.x, y);
    fWindowDragMouse = point;
    return true;
}

// ---------------------------------------------------------------------------
// Drag and drop of the form's objects

namespace {

using formevent::kEvent_BeginDragOver;
using formevent::kEvent_DragOver;
using formevent::kEvent_Drop;

}   // namespace

bool saisierec_runtime::HandleDragMouse(const VMouseEvent& inMouse, const VPoint& inLocal,
                                        VFormObject_runtime* inObject)
{
    const OsType kind = inMouse.GetSubKind();
    if (kind == kEventSub_MouseDown) {
        fDragCandidate = nullptr;
        fTextDrag = false;
        // A press on the selected text of the focused entry may drag the
        // text once the mouse moves; released where it was, it places the caret.
        if (auto* edit = dynamic_cast<VFormObject_TextEdit*>(inObject);
            edit != nullptr && edit == fFocus && !inMouse.IsContextualClick() && IsDragEvent(inMouse) &&
            (inMouse.GetModifiers() & kModifier_Shift) == 0 && edit->CanStartTextDrag(inLocal)) {
            // The press goes on as a click that leaves the caret alone.
            fDragCandidate = edit;
            fDragDownLocal = inLocal;
            fTextDrag = true;
            return false;
        }
        // A press on a row of a list box that can be dragged or whose rows
        // move may turn into a drag; the list box takes the press as well.
        if (auto* grid = dynamic_cast<IEntryListBox*>(inObject)) {
            int32_t column = 0, row = 0;
            if (!inMouse.IsContextualClick() && IsDragEvent(inMouse) &&
                (inObject->GetIsDraggable() || grid->CanStartRowDrag()) && grid->FindDragCell(inLocal, row, column)) {
                fDragCandidate = inObject;
                fDragDownLocal = inLocal;
            }
            return false;
        }
        // A press on an item of a thumbnail chooser whose owner drags its
        // items may turn into a drag of the selection; the chooser takes
        // the press as well (it selects the item).
        if (auto* chooser = dynamic_cast<VFormObject_Chooser*>(inObject)) {
            if (!inMouse.IsContextualClick() && IsDragEvent(inMouse) && chooser->IsVisible() &&
                chooser->CanStartDrag(ToFormPoint(chooser, inLocal))) {
                fDragCandidate = chooser;
                fDragDownLocal = inLocal;
            }
            return false;
        }
        // A press on the icon or text of a row of a draggable hierarchical
        // list may turn into a drag of that item; the list takes the press
        // as well (it selects the item).
        if (auto* tree = dynamic_cast<VFormObject_Tree*>(inObject)) {
            if (!inMouse.IsContextualClick() && IsDragEvent(inMouse) && tree->GetIsDraggable() && tree->IsVisible() &&
                tree->GetDragRow(inLocal) > 0) {
                fDragCandidate = tree;
                fDragDownLocal = inLocal;
            }
            return false;
        }
        // A drag starts from a draggable object of a kind that can be
        // dragged, pressed with the Option key and the main button.
        if (inObject == nullptr || inMouse.IsContextualClick() || !IsDragEvent(inMouse) ||
            (inMouse.GetModifiers() & kModifier_Option) == 0 || !inObject->GetIsDraggable() ||
            !inObject->CanKindBeDragged() || !inObject->IsVisible())
            return false;
        fDragCandidate = inObject;
        fDragDownLocal = inLocal;
        return true;
    }
    if (kind != kEventSub_MouseUp || (fDragCandidate == nullptr && !fDraggingObject))
        return false;
    VFormObject_runtime* pressed = fDragCandidate;
    const bool wasDragging = fDraggingObject;
    const bool asked = pressed != nullptr && pressed == fAskedDragSource;
    fAskedDragSource = nullptr;
    const bool textPress = fTextDrag;
    FollowObjectDrag(true, inMouse.GetPosition());
    fTextDrag = false;
    if (pressed != nullptr)
        DragCandidateReleased(pressed);
    // Selected text pressed and released without a drag: the caret goes
    // there, and the release goes on as after any click.
    if (auto* edit = dynamic_cast<VFormObject_TextEdit*>(pressed); textPress && edit != nullptr) {
        if (!fDraggingObject && fDragCandidate == nullptr && edit == fFocus)
            edit->ClickAt(inLocal, false);
        return false;
    }
    // A chooser pressed on its selection and released without a drag
    // selects the pressed item alone.
    if (auto* chooser = dynamic_cast<VFormObject_Chooser*>(pressed);
        chooser != nullptr && !wasDragging && !fDraggingObject && fDragCandidate == nullptr)
        chooser->DoPressReleased();
    // A list pressed without a drag takes its release, so does an object
    // that asked for the drag.
    if (!wasDragging && !fDraggingObject &&
        (asked || dynamic_cast<IEntryListBox*>(pressed) != nullptr ||
         dynamic_cast<VFormObject_Tree*>(pressed) != nullptr || dynamic_cast<VFormObject_Chooser*>(pressed) != nullptr))
        return false;
    // A press released where it was is no drag: the object takes the focus.
    if (pressed != nullptr && !fDraggingObject && fDragCandidate == nullptr && pressed->IsFocusable() &&
        std::abs(inLocal.x - fDragDownLocal.x) <= VWindowMgr::Get().GetDragThreshold() &&
        std::abs(inLocal.y - fDragDownLocal.y) <= VWindowMgr::Get().GetDragThreshold())
        (void)MoveFocus(pressed);
    return true;
}

void saisierec_runtime::FollowObjectDrag(bool inReleased, const VPoint& inGlobal)
{
    VDragAndDrop& drag = VDragAndDrop::Get();
    if (fDragCandidate != nullptr) {
        const VPoint local = fWindow.GlobalToLocal(inGlobal);
        const double threshold = VWindowMgr::Get().GetDragThreshold();
        const bool moved =
            std::abs(local.x - fDragDownLocal.x) > threshold || std::abs(local.y - fDragDownLocal.y) > threshold;
        if (!moved) {
            if (inReleased)
                fDragCandidate = nullptr;
            return;
        }
        VFormObject_runtime* source = fDragCandidate;
        fDragCandidate = nullptr;
        if (!StartObjectDrag(source, inGlobal))
            return;
    }
    if (!fDraggingObject)
        return;
    XMacNSView_saisierec* view = fView != nullptr ? fView->GetView() : nullptr;
    if (!drag.IsDragging() || view == nullptr || drag.GetSource() != view) {
        fDraggingObject = false;
        return;
    }
    if (inReleased)
        (void)drag.Drop(inGlobal);
    else
        drag.Track(inGlobal);
}

bool saisierec_runtime::StartTextDrag(VFormObject_TextEdit* inEntry, const VPoint& inGlobal)
{
    XMacNSView_saisierec* view = fView != nullptr ? fView->GetView() : nullptr;
    if (view == nullptr || VDragAndDrop::Get().IsDragging())
        return false;
    VScrap scrap;
    inEntry->PrepareTextDrag(scrap, VTickClock::GetTicks());
    WriteDragSourceObjectReference(fDragDownLocal, &scrap, inEntry, 0, 1024);
    fDragAction = kDragAction_Move | kDragAction_Default;
    fDragSource = inEntry;
    fDraggingObject = VDragAndDrop::Get().Start(view, scrap, inGlobal);
    if (!fDraggingObject) {
        inEntry->ClearDraggedSelection();
        fDragSource = nullptr;
    }
    return fDraggingObject;
}

namespace {

// Text moved out of an entry of another process leaves it there.
void PostedRemoveDraggedText(uint32_t, VFormObject_runtime* inSource, const VPoint&, const VScrap&, uint32_t)
{
    if (auto* edit = dynamic_cast<VFormObject_TextEdit*>(inSource))
        edit->RemoveDraggedSelection();
}

}   // namespace

bool saisierec_runtime::DropTextOn(VFormObject_TextEdit* inEntry, const VPoint& inLocal, const VScrap& inScrap)
{
    int16_t process = 0;
    int32_t element = -1;
    VFormObject_runtime* source = GetDragSourceInfos(&inScrap, &process, &element);
    const bool fromItself = source == inEntry;
    const bool copy = (XMacEvent::GetCurrentModifiers() & kModifier_Option) != 0;
    const uint32_t now = VTickClock::GetTicks();
    auto* sourceEntry = dynamic_cast<VFormObject_TextEdit*>(source);
    // Moved from another entry of this process: the text leaves it before
    // the focus moves, so that the entry stores what remains.
    VString moved;
    int32_t movedAt = -1;
    const bool local = !fromItself && !copy && sourceEntry != nullptr && process == processid();
    if (local && sourceEntry->HasDraggedSelection() && inScrap.GetText(moved)) {
        movedAt = sourceEntry->GetDraggedStart();
        sourceEntry->RemoveDraggedSelection();
    }
    if (!MoveFocus(inEntry) || !inEntry->DropText(inScrap, ToFormPoint(inEntry, inLocal), fromItself, copy, now)) {
        // Nothing dropped: the moved text goes back where it was.
        if (movedAt >= 0 && !moved.IsEmpty())
            sourceEntry->PutBackText(moved, movedAt);
        return false;
    }
    // Moved from an entry of another process: it loses the text there.
    if (!fromItself && !copy && source != nullptr && process != processid())
        VDragAndDropEvent::ProcessPostEvent(process, kDragAction_Move, &PostedRemoveDraggedText, source,
                                            fWindow.LocalToGlobal(inLocal), inScrap, 0);
    return true;
}

bool saisierec_runtime::BeginObjectDrag(VFormObject_runtime* inObject, const VPoint& inLocal, int32_t inElement)
{
    if (inObject == nullptr || fDone || VDragAndDrop::Get().IsDragging() || fDraggingObject)
        return false;
    // The object gives up the mouse: the drag follows it from now on.
    if (GetCapture() == inObject)
        SetCapture(nullptr);
    fDragCandidate = inObject;
    fDragDownLocal = inLocal;
    fTextDrag = false;
    fAskedDragSource = inObject;
    fAskedDragElement = inElement;
    return true;
}

int32_t saisierec_runtime::RunBeginDragEvent(VFormObject_runtime* inObject, const VPoint&)
{
    return ExecuteCycle(kEvent_BeginDragOver, inObject);
}

bool saisierec_runtime::StartObjectDrag(VFormObject_runtime* inObject, const VPoint& inGlobal)
{
    XMacNSView_saisierec* view = fView != nullptr ? fView->GetView() : nullptr;
    if (view == nullptr || VDragAndDrop::Get().IsDragging())
        return false;
    if (auto* edit = dynamic_cast<VFormObject_TextEdit*>(inObject); edit != nullptr && fTextDrag) {
        fTextDrag = false;
        return StartTextDrag(edit, inGlobal);
    }
    VScrap scrap;
    auto* grid = dynamic_cast<IEntryListBox*>(inObject);
    // A list box collects its actions: 2 when it is dragged as an object,
    // 1 when its row moves.
    uint32_t action = grid != nullptr ? 0 : kDragAction_Default;
    int32_t row = 0, column = 0;
    if (grid != nullptr)
        (void)grid->FindCell(fDragDownLocal, column, row);
    bool refused = false;
    if (grid == nullptr || inObject->GetIsDraggable()) {
        int32_t result = 0;
        uint32_t answered = kDragAction_Default;
        inObject->DoBeforeDrag(scrap, answered);
        {
            StDragContextInstaller installer(inGlobal, &scrap, answered, nullptr);
            // The object's own picture, unless the method gives another.
            VPicture objectImage;
            VPoint objectOffset;
            if (inObject->DoGetDragImage(objectImage, objectOffset))
                installer.GetContext().GetDragImage().SetDragImage(objectImage, objectOffset, true);
            result = RunBeginDragEvent(inObject, fDragDownLocal);
            answered = installer.GetContext().GetDragAndDropAction();
            // What the method put on the drag's pasteboard goes with the drag,
            // and the picture it gave shows under the mouse.
            scrap.CopyFrom(installer.GetContext().GetScrap());
            const VDragImageInfo& image = installer.GetContext().GetDragImage();
            VDragAndDrop::Get().SetDragImage(image.GetPicture(), image.GetOffset());
        }
        // A begin-drag-over method that answers non-zero cancels the drag.
        refused = result != 0 || fDone;
        if (!refused) {
            int32_t element = 0;
            if (grid != nullptr) {
                int32_t dataRow = row, dataColumn = column;
                grid->GetDataCellPosition(dataRow, dataColumn);
                element = dataRow;
            } else if (auto* tree = dynamic_cast<VFormObject_Tree*>(inObject)) {
                element = tree->GetDragRow(fDragDownLocal);   // the dragged item's row
            } else if (inObject == fAskedDragSource) {
                element = fAskedDragElement;
            }
            WriteDragSourceObjectReference(fDragDownLocal, &scrap, inObject, element, 1024);
            action = grid != nullptr ? (action | kDragAction_Default) : answered;
        }
    }
    if (grid != nullptr && !refused) {
        grid->StartRowDrag(scrap, row, column);
        if (grid->CanStartRowDrag())
            action |= 1;
    }
    if (refused || action == 0) {
        VDragAndDrop::Get().SetDragImage(VPicture(), VPoint());
        return false;
    }
    fDragAction = action;
    fDragSource = inObject;
    fDraggingObject = VDragAndDrop::Get().Start(view, scrap, inGlobal);
    if (!fDraggingObject) {
        VDragAndDrop::Get().SetDragImage(VPicture(), VPoint());
        if (grid != nullptr)
            grid->EndRowDrag();
        fDragSource = nullptr;
    }
    return fDraggingObject;
}

bool saisierec_runtime::DragAccepts(const VScrap& inScrap) const
{
    if (fDone)
        return false;
    // A drag of another process: the objects that accept drops, whose
    // methods run in the form's process.
    if (processid() != fProcess) {
        for (VFormObject_runtime* object : GetChain())
            if (object != nullptr && object->IsVisible() && object->CanAcceptDrag(inScrap))
                return true;
        return false;
    }
    for (VFormObject_runtime* object : GetChain())
        if (AcceptsDragOver(object, inScrap))
            return true;
    return false;
}

bool saisierec_runtime::AcceptsDragOver(VFormObject_runtime* inObject, const VScrap& inScrap) const
{
    if (inObject == nullptr || !inObject->IsVisible())
        return false;
    // A chooser with a scrap delegate: the delegate decides.
    if (auto* chooser = dynamic_cast<VFormObject_Chooser*>(inObject); chooser != nullptr && chooser->HasDropDelegate())
        return chooser->DoCanAcceptDrag(inScrap);
    if (inObject->CanAcceptDrag(inScrap))
        return true;
    // A list view whose delegate takes the drag.
    if (auto* view = dynamic_cast<VFormObject_listView*>(inObject); view != nullptr && view->DoCanAcceptDrag(inScrap))
        return true;
    // A list box whose rows move takes its own row back.
    auto* grid = dynamic_cast<IEntryListBox*>(inObject);
    return grid != nullptr && grid->IsOwnRowDrag(inScrap);
}

void saisierec_runtime::RunDragOver(VFormObject_runtime* inTarget, const VPoint& inLocal, const VScrap& inScrap,
                                    bool inEntered)
{
    uint32_t action = inTarget->GetDropAction();
    // A chooser's delegate answers without a form event.
    if (auto* chooser = dynamic_cast<VFormObject_Chooser*>(inTarget);
        chooser != nullptr && chooser->HasDropDelegate()) {
        const bool accepted = chooser->DoCanAcceptDrag(inScrap);
        chooser->DoDragOver(inScrap, action);
        inTarget->SetDragAccepted(accepted && action != 0);
        inTarget->SetDropAction(accepted ? action : 0);
        (void)inTarget->ShowDragHilite(accepted && action != 0);
        inTarget->InvalFromDragEvent(false);
        return;
    }
    // The object takes the point in its own form (inside a page subform,
    // the subform's).
    const VPoint at = ToFormPoint(inTarget, inLocal);
    auto* grid = dynamic_cast<IEntryListBox*>(inTarget);
    if (grid != nullptr)
        grid->DragOverRows(at, action);
    // A hierarchical list notes the row under the mouse (outside its list
    // the action becomes 0).
    if (auto* tree = dynamic_cast<VFormObject_Tree*>(inTarget))
        tree->DragOverList(at, action);
    int32_t first = -1, second = -1;
    inTarget->GetDropPosition(first, second);
    int32_t result = 0;
    // A plug-in area, once its form method accepted the drag, says whether
    // it takes it and whether the form shows the standard highlight.
    auto* area = dynamic_cast<IFormPluginArea*>(inTarget);
    bool areaAccepts = true, hilite = grid == nullptr;
    {
        StDragContextInstaller installer(fWindow.LocalToGlobal(inLocal), &inScrap, action, inTarget);
        // The drag context takes the drop position in the other order.
        installer.GetContext().SetDropPosition(second, first);
        result = grid != nullptr ? grid->SendDragOverEvent() : ExecuteCycle(kEvent_DragOver, inTarget);
        if (area != nullptr && result == 0)
            areaAccepts = area->DragPassOver(&installer.GetContext(), inEntered ? 0 : 2, hilite);
        action = installer.GetContext().GetDragAndDropAction();
    }
    // A non-zero answer refuses the drop here.
    const bool accepted =
        result == 0 && areaAccepts && (action != 0 || dynamic_cast<VFormObject_Tree*>(inTarget) == nullptr);
    inTarget->SetDragAccepted(accepted);
    inTarget->SetDropAction(accepted ? action : 0);
    // A list box draws its drop place instead of the highlight.
    (void)inTarget->ShowDragHilite(accepted && hilite);
    inTarget->InvalFromDragEvent(false);
}

namespace {

void PostedDragOver(uint32_t, VFormObject_runtime* inTarget, const VPoint& inGlobal, const VScrap& inScrap, uint32_t)
{
    if (auto* entry = inTarget != nullptr ? dynamic_cast<saisierec_runtime*>(inTarget->GetZ()) : nullptr)
        entry->ReceivePostedDragOver(inTarget, inGlobal, inScrap);
}

void PostedDrop(uint32_t inAction, VFormObject_runtime* inTarget, const VPoint& inGlobal, const VScrap& inScrap,
                uint32_t)
{
    if (auto* entry = inTarget != nullptr ? dynamic_cast<saisierec_runtime*>(inTarget->GetZ()) : nullptr)
        entry->ReceivePostedDrop(inTarget, inAction, inGlobal, inScrap);
}

}   // namespace

void saisierec_runtime::DragOver(const VPoint& inLocal, const VScrap& inScrap)
{
    if (fDone)
        return;
    VFormObject_runtime* object = FindDragTarget(inLocal);
    if (processid() != fProcess) {
        // Another process's drag: the drag-over cycle is posted to the
        // form's process, one at a time (the latest mouse goes with it).
        VFormObject_runtime* target =
            object != nullptr && object->IsVisible() && object->CanAcceptDrag(inScrap) ? object : nullptr;
        if (target != fDragOverObject) {
            DragLeave();
            fDragOverObject = target;
            fDragOverEntered = target != nullptr;
            if (target != nullptr) {
                target->ClearDragState();
                target->SetDropAction(kDragAction_Default);
                if (auto* grid = dynamic_cast<IEntryListBox*>(target))
                    grid->DragEnterRows(inScrap);
                if (auto* tree = dynamic_cast<VFormObject_Tree*>(target))
                    tree->DragEnterList();
            }
        }
        if (target != nullptr && !fDragOverPosted.exchange(true))
            VDragAndDropEvent::ProcessPostEvent(fProcess, kDragAction_Default, &PostedDragOver, target,
                                                fWindow.LocalToGlobal(inLocal), inScrap, 0);
        return;
    }
    VFormObject_runtime* target = AcceptsDragOver(object, inScrap) ? object : nullptr;
    // A plug-in area coming under the drag is asked whether it takes it.
    if (auto* area = dynamic_cast<IFormPluginArea*>(target); area != nullptr && target != fDragOverObject) {
        StDragContextInstaller installer(fWindow.LocalToGlobal(inLocal), &inScrap,
                                         fDragSource != nullptr ? fDragAction : kDragAction_Default, target);
        if (!area->DragCanAccept(&installer.GetContext()))
            target = nullptr;
    }
    const bool entered = target != fDragOverObject;
    if (target != fDragOverObject) {
        DragLeave();
        fDragOverObject = target;
        if (target != nullptr) {
            // Entering: nothing accepted yet, the drag's action offered.
            target->ClearDragState();
            target->SetDropAction(fDragSource != nullptr ? fDragAction : kDragAction_Default);
            if (auto* grid = dynamic_cast<IEntryListBox*>(target))
                grid->DragEnterRows(inScrap);
            if (auto* tree = dynamic_cast<VFormObject_Tree*>(target))
                tree->DragEnterList();
        }
    }
    if (target != nullptr)
        RunDragOver(target, inLocal, inScrap, entered);
}

void saisierec_runtime::DragLeave()
{
    if (fDragOverObject != nullptr) {
        // A plug-in area hears the drag leave when the drag is its own
        // process's (its calls run only there).
        if (auto* area = dynamic_cast<IFormPluginArea*>(fDragOverObject);
            area != nullptr && processid() == fProcess && !fDragOverRefused) {
            bool hilite = false;
            (void)area->DragPassOver(nullptr, 1, hilite);
        }
        fDragOverObject->ClearDragState();
        if (auto* grid = dynamic_cast<IEntryListBox*>(fDragOverObject))
            grid->DragLeaveRows();
        if (auto* tree = dynamic_cast<VFormObject_Tree*>(fDragOverObject))
            tree->DragLeaveList();
    }
    fDragOverObject = nullptr;
}

bool saisierec_runtime::DragDrop(const VPoint& inLocal, const VScrap& inScrap)
{
    if (fDone)
        return false;
    VFormObject_runtime* target = fDragOverObject;
    fDragOverObject = nullptr;
    if (target == nullptr || FindDragTarget(inLocal) != target)
        return false;
    if (processid() != fProcess) {
        // Posted behind the drag over still waiting, if any: the drop runs
        // there when the last drag-over cycle accepted it.
        VDragAndDropEvent::ProcessPostEvent(fProcess, target->GetDropAction(), &PostedDrop, target,
                                            fWindow.LocalToGlobal(inLocal), inScrap, 0);
        return true;
    }
    bool taken = false;
    const VPoint at = ToFormPoint(target, inLocal);
    auto* grid = dynamic_cast<IEntryListBox*>(target);
    // A row of the list box's own drag moves; anything else is an ordinary
    // drop. Only a drop the last drag over accepted runs; one that arrives
    // while the form runs an event cycle is dropped.
    bool accepted = target->GetDragAccepted() && GetCycleDepth() == 0;
    // A hierarchical list notes the row dropped on; outside its list the
    // drop is refused.
    if (auto* tree = dynamic_cast<VFormObject_Tree*>(target)) {
        uint32_t action = target->GetDropAction();
        tree->ReceiveDropOnList(at, action);
        accepted = accepted && action != 0;
    }
    auto* edit = dynamic_cast<VFormObject_TextEdit*>(target);
    auto* chooser = dynamic_cast<VFormObject_Chooser*>(target);
    if (chooser != nullptr && chooser->HasDropDelegate()) {
        // The chooser's delegate pastes what it took, at the next idle turn.
        uint32_t action = target->GetDropAction();
        taken = accepted && chooser->DoReceiveDrag(inScrap, action);
    } else if (grid != nullptr && grid->GetDragKind() == 1) {
        taken = accepted && grid->ReceiveRowDrop(at, inScrap, target->GetDropAction());
    } else if (edit != nullptr && accepted && edit->CanAcceptTextDrop(inScrap)) {
        // An entry that drops automatically takes the text itself.
        taken = DropTextOn(edit, inLocal, inScrap);
    } else if (auto* view = dynamic_cast<VFormObject_listView*>(target);
               view != nullptr && accepted && view->DoCanAcceptDrag(inScrap)) {
        // A list view's delegate takes what it accepted.
        view->DoReceiveDrag(inScrap);
        taken = true;
    } else if (target->GetIsDroppable() && accepted) {
        int32_t first = -1, second = -1;
        target->GetDropPosition(first, second);
        StDragContextInstaller installer(fWindow.LocalToGlobal(inLocal), &inScrap, target->GetDropAction(), target);
        installer.GetContext().SetDropPosition(second, first);
        // A plug-in area hears the drop before its form method does.
        if (auto* area = dynamic_cast<IFormPluginArea*>(target))
            area->DragReceive(&installer.GetContext());
        (void)ExecuteCycle(kEvent_Drop, target);
        taken = true;
    }
    if (grid != nullptr)
        grid->DragLeaveRows();
    target->ClearDragState();
    return taken;
}

void saisierec_runtime::ReceivePostedDragOver(VFormObject_runtime* inTarget, const VPoint& inGlobal,
                                              const VScrap& inScrap)
{
    fDragOverPosted = false;
    const bool entered = fDragOverEntered.exchange(false);
    if (entered)
        fDragOverRefused = false;
    if (fDone || inTarget == nullptr || !inTarget->IsVisible() || !inTarget->GetIsDroppable() || fDragOverRefused)
        return;
    // A plug-in area is asked, in this process, whether it takes the drag.
    if (auto* area = dynamic_cast<IFormPluginArea*>(inTarget); area != nullptr && entered) {
        StDragContextInstaller installer(inGlobal, &inScrap, kDragAction_Default, inTarget);
        if (!area->DragCanAccept(&installer.GetContext())) {
            fDragOverRefused = true;
            inTarget->ClearDragState();
            return;
        }
    }
    RunDragOver(inTarget, fWindow.GlobalToLocal(inGlobal), inScrap, entered);
}

void saisierec_runtime::ReceivePostedDrop(VFormObject_runtime* inTarget, uint32_t inAction, const VPoint& inGlobal,
                                          const VScrap& inScrap)
{
    if (inTarget == nullptr)
        return;
    bool inList = true;
    const VPoint at = ToFormPoint(inTarget, fWindow.GlobalToLocal(inGlobal));
    if (auto* tree = dynamic_cast<VFormObject_Tree*>(inTarget)) {
        uint32_t action = inAction;
        tree->ReceiveDropOnList(at, action);
        inList = action != 0;
    }
    auto* edit = dynamic_cast<VFormObject_TextEdit*>(inTarget);
    if (!fDone && edit != nullptr && edit->CanAcceptTextDrop(inScrap) && inTarget->GetDragAccepted() &&
        GetCycleDepth() == 0) {
        (void)DropTextOn(edit, fWindow.GlobalToLocal(inGlobal), inScrap);
    } else if (!fDone && inList && inTarget->GetIsDroppable() && inTarget->GetDragAccepted() && GetCycleDepth() == 0) {
        int32_t first = -1, second = -1;
        inTarget->GetDropPosition(first, second);
        StDragContextInstaller installer(inGlobal, &inScrap, inAction, inTarget);
        installer.GetContext().SetDropPosition(second, first);
        if (auto* area = dynamic_cast<IFormPluginArea*>(inTarget))
            area->DragReceive(&installer.GetContext());
        (void)ExecuteCycle(kEvent_Drop, inTarget);
    }
    if (auto* grid = dynamic_cast<IEntryListBox*>(inTarget))
        grid->DragLeaveRows();
    inTarget->ClearDragState();
}

void saisierec_runtime::DragFinished(bool inDropped)
{
    // Text dragged nowhere stays where it is.
    if (auto* edit = dynamic_cast<VFormObject_TextEdit*>(fDragSource); edit != nullptr && !inDropped)
        edit->ClearDraggedSelection();
    if (auto* grid = dynamic_cast<IEntryListBox*>(fDragSource))
        grid->EndRowDrag();
    fDragSource = nullptr;
    fDraggingObject = false;
}
