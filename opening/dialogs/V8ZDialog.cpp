// The built-in dialogs: creation from a form of the built-in dialogs'
// database, showing through the application's presenter (or the headless
// interception), the modal loop and the epilogue that asks the delegate,
// the routing of form events, commands and timers, and closing.
#include "opening/dialogs/V8ZDialog.h"

#include <atomic>
#include <utility>
#include <cstdio>
#include <new>

#include "interpreter/processes/V8ZTask.h"
#include "opening/dialogs/V8ZDatabase_dial8z.h"
#include "opening/dialogs/V8ZDialogDatabase.h"
#include "opening/windows/V8ZWindowManager.h"
#include "platform/core/VValueBag.h"
#include "platform/core/VJSONCloner.h"
#include "platform/core/VJSONPicture.h"
#include "platform/gui/VTickClock.h"

using namespace ovak;

namespace {

// Handed out by pre-increment, so the first dialog shown gets 1 and 0 stays free to mean that a
// dialog has no window number yet.
std::atomic<int32_t> sLastWindowNumber{0};

// The distance is taken in whichever direction is positive, because the subtraction is unsigned: a
// start tick of 8 seen at tick 5 gives 3 instead of a number near 2^32. StartTimer accepts a start
// tick from its caller, so the start may lie ahead of the clock.
uint32_t TickDistance(uint32_t inNow, uint32_t inThen)
{
    return inNow >= inThen ? inNow - inThen : inThen - inNow;
}

}  // namespace

V8ZDialog::V8ZDialog() = default;

namespace {

// The dialogs that have a platform window, by window.
std::vector<std::pair<VWindow, V8ZDialog*>>& AttachedDialogs()
{
    // The table holds plain pointers and no reference, so an entry does not keep its dialog alive.
    // The destructor therefore has to take its own entry out, which it does by attaching a null
    // window.
    static std::vector<std::pair<VWindow, V8ZDialog*>> sAttached;
    return sAttached;
}

}   // namespace

// Ties the dialog to a platform window so that RetainDialogByWindow can find it. A null window
// detaches it, which is how closing and destruction use this method.
void V8ZDialog::AttachWindow(const VWindow& inWindow)
{
    auto& attached = AttachedDialogs();
    // The old entry goes first, so a dialog has at most one entry and attaching it twice leaves no
    // stale window behind.
    std::erase_if(attached, [this](const auto& inEntry) { return inEntry.second == this; });
    fAttachedWindow = inWindow;
    // A closed dialog stays out of the table even when given a real window, so events of that
    // window no longer reach it.
    if (!inWindow.IsNull() && !fClosed)
        attached.emplace_back(inWindow, this);
}

// Records where the window stands, in one of two shapes: plain bounds, or the bounds from before a
// zoom together with the maximized position. A null or closed window leaves the earlier record as
// it was.
void V8ZDialog::KeepWindowBounds(const VWindow& inWindow)
{
    if (inWindow.IsNull() || inWindow.IsClosed())
        return;
    V8ZWindowState* state = Get8ZWindowState(inWindow);
    // Without a remembered unzoomed rectangle the window is in its ordinary state. The maximized
    // record is cleared here, or one kept from an earlier call would still describe the window as
    // zoomed.
    if (state == nullptr || !state->fUnzoomedContent) {
        fWindowBounds = inWindow.GetContentRect();
        fMaximized.reset();
        return;
    }
    // For a zoomed window the bounds kept are those it had before the zoom; the place it occupies
    // now goes to fMaximized, along with the size limits when the window state has them.
    fWindowBounds = *state->fUnzoomedContent;
    MaximizedWindow maximized;
    const VRect content = inWindow.GetContentRect();
    maximized.fPosition = VPoint{content.x, content.y};
    if (const VValueBag* constraints = state->GetSizeConstraints()) {
        (void)constraints->GetLong(VValueBag::StKey("minWidth"), maximized.fMinWidth);
        (void)constraints->GetLong(VValueBag::StKey("maxWidth"), maximized.fMaxWidth);
        (void)constraints->GetLong(VValueBag::StKey("minHeight"), maximized.fMinHeight);
        (void)constraints->GetLong(VValueBag::StKey("maxHeight"), maximized.fMaxHeight);
    }
    fMaximized = maximized;
}

// Finds the dialog by a linear walk of the attached windows. The result carries a reference that
// the caller must release; null means that no dialog is attached to the window.
V8ZDialog* V8ZDialog::RetainDialogByWindow(const VWindow& inWindow)
{
    if (inWindow.IsNull())
        return nullptr;
    for (const auto& [window, dialog] : AttachedDialogs()) {
        if (window == inWindow) {
            // The table owns nothing, so the reference has to be taken here, before the pointer
            // leaves the method.
            dialog->Retain();
            return dialog;
        }
    }
    return nullptr;
}

V8ZDialog::~V8ZDialog()
{
    // Detaching comes first, so a window lookup made while the delegate is being told cannot hand
    // out a dialog that is being destroyed.
    AttachWindow(VWindow());
    if (fDelegate != nullptr) {
        I8ZDialogDelegate* delegate = fDelegate;
        // The field is cleared before the call, so whatever the delegate calls back on the dialog
        // finds no delegate and cannot notify it again.
        fDelegate = nullptr;
        delegate->DoDialogDestroyed(this);
    }
}

// Asks the base's components in the order GetComponents gives them, and the first one holding the
// name wins, so a form of the same name in a later component is hidden. Components of another
// class are passed over. The form comes back retained, and null stands for a missing base, an
// empty name or an unknown form.
VDialogFormInfo* V8ZDialog::RetainFormInfo(V8ZDatabase* inDatabase, const VString& inFormName)
{
    if (inDatabase == nullptr || inFormName.IsEmpty())
        return nullptr;
    std::vector<V8ZDatabase*> components;
    inDatabase->GetComponents(components);
    for (V8ZDatabase* component : components) {
        if (auto* forms = dynamic_cast<VDialogFormsComponent*>(component)) {
            if (VDialogFormInfo* form = forms->RetainForm(inFormName))
                return form;
        }
    }
    return nullptr;
}

V8ZDialog* V8ZDialog::Create(V8ZDatabase_dial8z* inBase, const VString& inFormName, I8ZDialogDelegate* inDelegate,
                             VJSONObject* inFormData)
{
    // RetainFormInfo already took a reference, so it is adopted rather than counted again.
    // CreateWithForm holds its own, and an unknown form reaches it as null and yields no dialog.
    VRefPtr<VDialogFormInfo> form = AdoptRef(RetainFormInfo(inBase, inFormName));
    return CreateWithForm(form.Get(), inDelegate, inFormData);
}

// Builds the dialog in layers: form texts, form data, a private copy of the variables, values
// given by the form data, object states, and last the delegate. The caller owns the one reference
// of the result, and null means a missing form or a failed allocation or copy.
V8ZDialog* V8ZDialog::CreateWithForm(VDialogFormInfo* inForm, I8ZDialogDelegate* inDelegate, VJSONObject* inFormData)
{
    VRefPtr<VDialogFormInfo> form(inForm);
    if (!form)
        return nullptr;
    V8ZDialog* dialog = new (std::nothrow) V8ZDialog;
    if (dialog == nullptr)
        return nullptr;
    dialog->fForm = form;
    dialog->fFormName = form->GetName();
    dialog->fWindowTitle = form->GetWindowTitle();
    // The caller's form data is shared, not copied, so what Close writes into it is visible to the
    // caller afterwards. Without form data an empty object stands in, and the later steps need no
    // special case.
    dialog->fFormData = inFormData != nullptr ? VRefPtr<VJSONObject>(inFormData)
                                              : AdoptRef(new (std::nothrow) VJSONObject);
    dialog->fVariables = AdoptRef(new (std::nothrow) VJSONObject);
    if (!dialog->fFormData || !dialog->fVariables) {
        // The delegate is not set yet on this path or on the copy failure below, so a dialog that
        // fails to build goes away without a DoDialogDestroyed call.
        dialog->Release();
        return nullptr;
    }
    // Arrays are held by a count: each dialog starts with its own copy of the
    // form's arrays, so filling one dialog's list changes neither the form
    // nor the next dialog made from it.
    if (const VJSONObject* variables = form->GetVariables()) {
        for (VIndex i = 0; i < variables->GetCount(); ++i) {
            VJSONValue start;
            VJSONCloner cloner(false);
            if (cloner.CloneValue(*variables->GetNthValue(i), start) != VE_OK ||
                !dialog->fVariables->SetProperty(*variables->GetNthName(i), start)) {
                dialog->Release();
                return nullptr;
            }
        }
    }
    // The form's variables named like a property of the form data start
    // with its value (and give it back when the dialog is accepted).
    for (VIndex i = 0; i < dialog->fVariables->GetCount(); ++i) {
        // Strings, numbers and booleans are taken over; a property of another kind leaves the
        // form's initial value in place. With a variable "count" declared as 1 and form data
        // holding "count": 5, the dialog starts with 5.
        VJSONValue given;
        const VString* name = dialog->fVariables->GetNthName(i);
        if (dialog->fFormData->GetProperty(*name, given) && (given.IsString() || given.IsNumber() || given.IsBool()))
            *dialog->fVariables->GetNthValueRef(i) = given;
    }
    // The object states are copies, so enabling, hiding or retitling an object changes this dialog
    // and not the shared form. The values are positional and must follow the field order of
    // ObjectState; the last one leaves the attributes unset until SetObjectAttribute needs them.
    for (const VDialogFormInfo::Object& o : form->GetObjects())
        dialog->fObjects.push_back({o.fName, o.fVariable, o.fTitle, o.fAction, o.fVisible, o.fEnabled, o.fType, {}});
    // Set last, so that DoDialogLoaded finds the variables and objects complete and may already
    // change them.
    dialog->fDelegate = inDelegate;
    if (inDelegate != nullptr)
        inDelegate->DoDialogLoaded(dialog);
    return dialog;
}

void V8ZDialog::CloseAndRelease(V8ZDialog*& ioDialog, bool inKeepWindow)
{
    V8ZDialog* dialog = ioDialog;
    // The caller's variable is emptied before the close starts, so code run by the delegate's
    // closing callbacks cannot reach the dialog through it. Close gives back the window's
    // reference if there is one, and Release then gives back the caller's.
    ioDialog = nullptr;
    if (dialog == nullptr)
        return;
    dialog->Close(inKeepWindow);
    dialog->Release();
}

// Runs a whole dialog in one call, from creation to release. A missing base or form gives
// kModal_NoDialog, while a dialog that could not be shown counts as cancelled. The hook
// inBeforeShow runs on the finished dialog before a window exists.
V8ZDialog::EModalResult V8ZDialog::RunModal(const VString& inFormName, I8ZDialogDelegate* inDelegate,
                                            VJSONObject* inFormData,
                                            const std::function<void(V8ZDialog*)>& inBeforeShow)
{
    V8ZDialog* dialog =
        gDatabase_dial8z != nullptr ? Create(gDatabase_dial8z, inFormName, inDelegate, inFormData) : nullptr;
    if (dialog == nullptr)
        return kModal_NoDialog;
    if (inBeforeShow)
        inBeforeShow(dialog);
    bool validated = false;
    if (dialog->Show(kWindow_Modal, 0)) {
        dialog->RunEventLoop();
        // The answer has to be read before CloseAndRelease, since the dialog may no longer exist
        // after it.
        validated = dialog->IsValidated();
    }
    CloseAndRelease(dialog, false);
    return validated ? kModal_Validated : kModal_Canceled;
}

// Stands in for a window when the presenter is headless: composes one line of text from the form
// data, hands it to the presenter and cancels the dialog, whatever the presenter returns.
void V8ZDialog::_InterceptHeadless()
{
    VString type, main;
    bool isError = false;
    VString message;
    if (fFormData) {
        (void)fFormData->GetPropertyAsString(VString("type"), type);
        (void)fFormData->GetPropertyAsString(VString("main"), main);
    }
    // Form data with "type" "error", "errorno" 12 and "main" "Disk full" reads "Error: #12 Disk
    // full". For a form named Confirm with another type and "main" "Save?", the text is
    // "Intercepted Dialog: [Confirm] Save?".
    if (type.EqualToString(VString("error"), false)) {
        double number = 0;
        (void)fFormData->GetPropertyAsNumber(VString("errorno"), number);
        // The longest int takes 11 characters with its sign, so the head needs 21 bytes with its
        // terminator and fits. The main text, whose length is not bounded, is appended to the
        // string outside this buffer.
        char head[48];
        std::snprintf(head, sizeof head, "Error: #%d ", int(number));
        (message = head) += main;
        isError = true;
    } else {
        ((message = "Intercepted Dialog: [") += fFormName) += "]";
        if (!main.IsEmpty())
            (message += " ") += main;
    }
    if (I8ZDialogPresenter* presenter = I8ZDialogPresenter::Current())
        (void)presenter->InterceptDialog(message, isError);
    Cancel();
}

bool V8ZDialog::ShowInWindowOf(const V8ZDialog* inPrevious, WindowKind inKind, uint32_t inWindowOptions)
{
    // The number is taken over before Show runs, because Show assigns a fresh one just to a dialog
    // whose number is still 0. A dialog already on screen keeps its own.
    if (!fShown && inPrevious != nullptr && inPrevious->fWindowNumber != 0)
        fWindowNumber = inPrevious->fWindowNumber;
    return Show(inKind, inWindowOptions);
}

// Opens the window at the first call and merely redisplays at later ones. The opening order
// matters: open, retain, let the delegate prepare, then unhide. The result tells whether the
// dialog is on screen, or was intercepted in headless mode.
bool V8ZDialog::Show(WindowKind inKind, uint32_t)
{
    if (fClosed)
        return false;
    if (fWindowNumber == 0)
        fWindowNumber = ++sLastWindowNumber;
    I8ZDialogPresenter* presenter = I8ZDialogPresenter::Current();
    // Interception comes before the window state is touched: fShown stays false, no reference is
    // taken, and true is returned because the dialog has been dealt with.
    if (presenter != nullptr && presenter->IsHeadless()) {
        _InterceptHeadless();
        return true;
    }
    if (!fShown) {
        ResetCanceled();
        fKind = inKind;
        fShown = presenter != nullptr && presenter->OpenWindow(this);
        if (fShown && !fSelfRetained) {
            // The window holds the dialog until it closes.
            Retain();
            // The flag remembers that this one reference is outstanding. Close and the failure
            // path below both test and clear it before releasing, so it is given back once.
            fSelfRetained = true;
        }
        // The delegate is told even when no window opened, and before the window is unhidden, so
        // values it sets here are in place when the window first appears.
        if (fDelegate != nullptr)
            fDelegate->DoDialogWillShow(this);
        // The window shows what the delegate prepared; a window that could
        // not open holds nothing.
        if (fShown && presenter != nullptr) {
            presenter->SetWindowHidden(this, false);
            // Unhiding can end in DoWindowClosed, which clears fShown. If Close ran on the way it
            // has already returned the window's reference and cleared the flag, hence the test of
            // both.
            if (!fShown && fSelfRetained) {
                fSelfRetained = false;
                Release();
            }
        }
    }
    if (fShown) {
        _Redisplay();
        fHidden = false;
    }
    return fShown;
}

void V8ZDialog::Show(int inWindowKind, void*, uint32_t inOptions)
{
    (void)Show(WindowKind(inWindowKind), inOptions);
}

// Brings back a window hidden by Hide; it opens nothing and answers false for a dialog that is not
// on screen. The presenter is called just when the hidden state really changes.
bool V8ZDialog::Show()
{
    if (!fShown)
        return false;
    if (fHidden)
        if (I8ZDialogPresenter* presenter = I8ZDialogPresenter::Current())
            presenter->SetWindowHidden(this, false);
    fHidden = false;
    _Redisplay();
    return true;
}

// Hides the window without closing it: fShown stays true, so the dialog keeps its reference and
// Show() can bring it back.
bool V8ZDialog::Hide()
{
    if (!fShown)
        return false;
    if (!fHidden)
        if (I8ZDialogPresenter* presenter = I8ZDialogPresenter::Current())
            presenter->SetWindowHidden(this, true);
    fHidden = true;
    return true;
}

void V8ZDialog::_Redisplay()
{
    // The window side reads the variables when it draws; nothing is cached.
    fNeedsRedisplay = false;
}

// Puts the end of the dialog to its delegate, with the question chosen by fCancelled: may it
// cancel, or may it validate. Without a delegate the end is accepted. This method does not close
// anything; its callers act on the answer.
bool V8ZDialog::_Epilogue()
{
    bool accepted = true;
    if (fDelegate != nullptr)
        accepted = fCancelled ? fDelegate->DoDialogCanCancel(this) : fDelegate->DoDialogCanValidate(this);
    if (fNeedsRedisplay)
        _Redisplay();
    // A refusal withdraws the pending end, so that the dialog goes on and the user can answer
    // again.
    if (!accepted)
        ResetCanceled();
    return accepted;
}

// Repeats ProcessNextEvent until the end is accepted. It goes round again when the user answered
// but the delegate refused, and stops at once when the step reports that nobody can answer. A
// dialog already in its loop, done or closed is left alone.
void V8ZDialog::RunEventLoop()
{
    if (fInModalLoop || fDone || fClosed)
        return;
    // Events may make others release the dialog, so the loop holds a reference of its own while it
    // still reads fDone.
    VRefPtr<V8ZDialog> keep(this);
    do {
        if (!ProcessNextEvent())
            break;
    } while (!fDone);
}

// Lets the presenter run the dialog, then settles the outcome through _Epilogue. The result tells
// the loop whether a presenter answered.
bool V8ZDialog::ProcessNextEvent()
{
    if (fDone || fClosed)
        return true;
    I8ZDialogPresenter* presenter = I8ZDialogPresenter::Current();
    // While this is set Close returns without effect and the handlers do not close a finished
    // dialog themselves; the end is settled here, after the presenter has returned.
    fInModalLoop = true;
    bool answered = presenter != nullptr && presenter->RunModal(this);
    fInModalLoop = false;
    // A step that did not end the dialog, or nobody to answer: it reads as
    // cancelled.
    if (!fDone)
        Cancel();
    // Without this exit a delegate that refuses to cancel would keep the loop turning when there
    // is no presenter. The cancel is forced, the delegate is not asked again, and false breaks the
    // loop.
    if (!_Epilogue() && !answered) {
        Cancel();
        return false;
    }
    return answered;
}

// Plays a single step rather than a whole session. Unlike ProcessNextEvent, a step that leaves the
// dialog unfinished does not cancel it, so the caller can go on stepping. Without a presenter the
// answer is false.
bool V8ZDialog::PlayNextEvent()
{
    if (fDone || fClosed)
        return true;
    I8ZDialogPresenter* presenter = I8ZDialogPresenter::Current();
    if (presenter == nullptr)
        return false;
    VRefPtr<V8ZDialog> keep(this);
    fInModalLoop = true;
    const bool answered = presenter->PlayNextEvent(this);
    fInModalLoop = false;
    // A delegate that refuses the end keeps the dialog going.
    if (fDone)
        (void)_Epilogue();
    return answered;
}

// Ends the dialog in a fixed order: announce, mark closed, drop the window, write accepted values
// back, report the outcome, then return the window's reference. A second call does nothing, and
// neither does one made from inside the modal loop.
void V8ZDialog::Close(bool inKeepWindow)
{
    if (fInModalLoop || fClosed)
        return;
    // The window's reference released at the end may be the last one, so a local one keeps the
    // members valid until the method returns.
    VRefPtr<V8ZDialog> keep(this);
    if (fDelegate != nullptr)
        fDelegate->DoDialogWillClose(this);
    // Set before the presenter closes the window: if that leads back to DoWindowClosed, it sees a
    // closed dialog and does not treat the event as a click in the close box. A nested Close also
    // returns at once.
    fClosed = true;
    // The window the presenter opened for it goes with it.
    if (fShown)
        if (I8ZDialogPresenter* presenter = I8ZDialogPresenter::Current())
            presenter->CloseWindow(this);
    fShown = false;
    (void)inKeepWindow;
    AttachWindow(VWindow());
    // Values return to the form data just for an accepted dialog, and just under names that the
    // form declares and the form data already has. If the form declares "name" and "count" but the
    // data came with "name" alone, "count" is not added. This precedes the delegate's calls, so
    // DoDialogValidated reads the final data.
    if (IsValidated() && fForm && fFormData && fVariables) {
        const VJSONObject* declared = fForm->GetVariables();
        for (VIndex i = 0; declared != nullptr && i < declared->GetCount(); ++i) {
            const VString* name = declared->GetNthName(i);
            VJSONValue value;
            if (fFormData->HasProperty(*name) && fVariables->GetProperty(*name, value))
                (void)fFormData->SetProperty(*name, value);
        }
    }
    if (fDelegate != nullptr) {
        if (fCancelled)
            fDelegate->DoDialogCanceled(this);
        else
            fDelegate->DoDialogValidated(this);
        // Reported last, after the outcome, whether the dialog was accepted or cancelled.
        fDelegate->DoDialogClosed(this);
    }
    if (fSelfRetained) {
        fSelfRetained = false;
        Release();
    }
}

// Delivers one form event, first to the cycle hook and then to the delegate's matching method. The
// object name reaches the hook alone; the delegate's object methods get a null object here. The
// result is true even for an event that nobody handles.
bool V8ZDialog::DoCycle(int32_t inFormEvent, const VString& inObjectName)
{
    if (fCycleHook) {
        VRefPtr<V8ZDialog> keep(this);
        fCycleHook(inFormEvent, inObjectName);
    }
    I8ZDialogDelegate* d = fDelegate;
    if (d != nullptr) {
        switch (inFormEvent) {
            case kFormEvent_OutsideCall: d->DoDialogOutsideCall(this); break;
            case kFormEvent_Activate: d->DoDialogActivated(this); break;
            case kFormEvent_Deactivate: d->DoDialogDeactivated(this); break;
            case kFormEvent_LosingFocus: d->DoObjectLoseFocus(this, nullptr); break;
            case kFormEvent_GettingFocus: d->DoObjectTakeFocus(this, nullptr); break;
            case kFormEvent_DataChange: d->DoObjectDataChanged(this, nullptr); break;
            case kFormEvent_CloseBox: d->DoUserCloseWindow(this); break;
            case kFormEvent_Timer: d->DoDialogTimer(this); break;
            case kFormEvent_Resize: d->DoDialogResized(this); break;
            case kFormEvent_SelectionChange: d->DoObjectSelectionChanged(this, nullptr); break;
            case kFormEvent_AlternateClick: d->DoObjectPopupArrow(this, nullptr); break;
            case kFormEvent_Expand: d->DoObjectExpanded(this, nullptr); break;
            case kFormEvent_Collapse: d->DoObjectCollapsed(this, nullptr); break;
            case kFormEvent_AfterEdit: d->DoObjectAfterEdit(this, nullptr); break;
            case kFormEvent_DeleteAction: d->DoObjectItemDeleted(this, nullptr); break;
            // Click, double-click and mouse-move need the form's current
            // mouse event, the drag events a drag context: neither exists
            // without the form runtime's windows, so they are skipped.
            default: break;
        }
    }
    // The setters merely mark the dialog as changed, so one redisplay here covers whatever the
    // hook and the delegate altered.
    if (fNeedsRedisplay)
        _Redisplay();
    return true;
}

bool V8ZDialog::DoMenuSelect(int32_t inMenuItem, bool)
{
    if (fDelegate == nullptr)
        return false;
    // The item code packs the menu in its upper half and a signed 16-bit item in its lower half:
    // 131075 is 2 * 65536 + 3, so menu 2, item 3. A lower half of 0xFFFF arrives as item -1.
    bool handled = fDelegate->DoDialogMenuCommand(this, inMenuItem / 65536, int32_t(int16_t(inMenuItem & 0xFFFF)));
    if (fNeedsRedisplay)
        _Redisplay();
    return handled;
}

// Passes a command to the delegate and answers 1 when it was handled, 0 when it was not, when
// there is no delegate or when the dialog is closed. The first parameter is narrowed to 16 bits,
// the second keeps its 32.
int32_t V8ZDialog::Send8ZCommand(uint32_t inCode, int32_t inParam1, int32_t inParam2)
{
    if (fClosed)
        return 0;
    V8ZCommand command;
    command.fCode = inCode;
    command.fParam1 = int16_t(inParam1);
    command.fParam2 = inParam2;
    bool handled = fDelegate != nullptr && fDelegate->DoDialogProcess8ZCommand(this, &command);
    return handled ? 1 : 0;
}

// Carries out a press on an object: the click event goes out first, then the object's action, then
// a finished modeless dialog closes. Handlers of the click thus run before the dialog is accepted
// or cancelled. Unknown, disabled and hidden objects are ignored.
void V8ZDialog::DoObjectAction(const VString& inObjectName)
{
    const ObjectState* object = _FirstMatch(inObjectName, false);
    if (object == nullptr || !object->fEnabled || !object->fVisible)
        return;
    VRefPtr<V8ZDialog> keep(this);
    ++fHitCount;
    // Events name an object by its variable when it has one and by its own name otherwise, cut to
    // 31 characters. A hook that compares names has to expect the variable.
    fLastObjectName = object->fVariable.IsEmpty() ? object->fName : object->fVariable;
    if (fLastObjectName.GetLength() > 31)
        fLastObjectName.Truncate(31);
    (void)DoCycle(kFormEvent_Click, fLastObjectName);
    VString action = object->fAction;
    // The two standard actions end the dialog; other text goes to the delegate as a user action.
    // An object without an action is reported under the name passed in, so the delegate can still
    // tell which one was pressed.
    if (action.EqualToString(VString("accept"), false)) {
        Validate();
    } else if (action.EqualToString(VString("cancel"), false)) {
        Cancel();
    } else if (fDelegate != nullptr) {
        fDelegate->DoUserAction(this, nullptr, action.IsEmpty() ? inObjectName : action);
    }
    if (fNeedsRedisplay)
        _Redisplay();
    // A modeless dialog closes itself when done and its delegate agrees.
    if (!fInModalLoop && fDone && !fClosingGuard) {
        // _Epilogue and Close call the delegate, which may come back here or into Idle. The guard
        // keeps such a nested call from starting a second epilogue.
        fClosingGuard = true;
        if (_Epilogue())
            Close(false);
        fClosingGuard = false;
    }
}

// Offers the key to the delegate as a shortcut and returns whether it took it. Without a delegate,
// or once closed, the key is left to the caller.
bool V8ZDialog::DoKeyDown(const VKeyEvent& inEvent)
{
    if (fDelegate == nullptr || fClosed)
        return false;
    VRefPtr<V8ZDialog> keep(this);
    const bool taken = fDelegate->DoDialogShortcut(this, inEvent);
    if (fNeedsRedisplay)
        _Redisplay();
    return taken;
}

void V8ZDialog::DoObjectEdited(const VString& inObjectName) { _DoObjectHit(inObjectName, kFormEvent_DataChange); }

// Reports a click or double-click without firing the object's action, which is the difference from
// DoObjectAction. Other event codes are dropped.
void V8ZDialog::DoObjectClicked(const VString& inObjectName, int32_t inFormEvent)
{
    if (inFormEvent == kFormEvent_Click || inFormEvent == kFormEvent_DoubleClick)
        _DoObjectHit(inObjectName, inFormEvent);
}

// Shares the checks, the hit count and the event naming of DoObjectAction, but stops after the
// event: it neither accepts, cancels nor closes the dialog by itself.
void V8ZDialog::_DoObjectHit(const VString& inObjectName, int32_t inFormEvent)
{
    const ObjectState* object = _FirstMatch(inObjectName, false);
    if (object == nullptr || !object->fEnabled || !object->fVisible)
        return;
    VRefPtr<V8ZDialog> keep(this);
    ++fHitCount;
    fLastObjectName = object->fVariable.IsEmpty() ? object->fName : object->fVariable;
    if (fLastObjectName.GetLength() > 31)
        fLastObjectName.Truncate(31);
    (void)DoCycle(inFormEvent, fLastObjectName);
}

namespace {
// The object attribute that marks the objects that start drags, with the
// word the forms give it.
constexpr const char* kDraggingKey = "dragging";
constexpr const char* kDraggingCustom = "custom";
}   // namespace

// Draggability is kept as an object attribute rather than a field, so SetObjectAttribute with the
// same key changes it too. Switching it off stores "none" instead of removing the attribute.
void V8ZDialog::SetObjectDraggable(const VString& inName, bool inDraggable)
{
    SetObjectAttribute(inName, false, VString(kDraggingKey),
                       VJSONValue(VString(inDraggable ? kDraggingCustom : "none")));
}

bool V8ZDialog::IsObjectDraggable(const VString& inName) const
{
    // An unknown object, a missing attribute, a value that is not a string and a word other than
    // "custom" all read as not draggable.
    VJSONValue value;
    return GetObjectAttribute(inName, false, VString(kDraggingKey), value) && value.GetStringPtr() != nullptr &&
           value.GetStringPtr()->EqualToString(VString(kDraggingCustom), true);
}

// Goes round DoCycle, whose switch has no case for drags, and calls the hook and the delegate
// directly. Here the delegate gets the real object and mouse event, and the hook gets the object's
// own name, not its variable.
void V8ZDialog::DoObjectBeginDrag(const VString& inObjectName, VFormObject* inObject, const VMouseEvent& inEvent)
{
    const ObjectState* object = _FirstMatch(inObjectName, false);
    if (object == nullptr || !object->fEnabled || !object->fVisible)
        return;
    VRefPtr<V8ZDialog> keep(this);
    const VString name = object->fName;
    if (fCycleHook)
        fCycleHook(kFormEvent_BeginDragOver, name);
    if (fDelegate != nullptr)
        fDelegate->DoObjectBeginDrag(this, inObject, inEvent);
}

void V8ZDialog::DoWindowResized()
{
    ++fResizeCount;
    (void)DoCycle(kFormEvent_Resize);
}

// Handles a click in the close box in one of two ways. If the delegate wants the event itself, it
// gets just the event and decides what happens; otherwise the dialog is cancelled and the event
// follows.
void V8ZDialog::DoCloseBox()
{
    VRefPtr<V8ZDialog> keep(this);
    if (fDelegate != nullptr && fDelegate->DoNeedCallCycleForCloseBox(this)) {
        (void)DoCycle(kFormEvent_CloseBox);
        return;
    }
    // Cancelling precedes the event, so its handlers already see the dialog as cancelled. A
    // modeless dialog then closes below if the delegate agrees, while a modal one leaves that to
    // its loop.
    Cancel();
    (void)DoCycle(kFormEvent_CloseBox);
    if (!fInModalLoop && fDone && !fClosingGuard) {
        fClosingGuard = true;
        if (_Epilogue())
            Close(false);
        fClosingGuard = false;
    }
}

// Called when the platform window has gone. With inByUser the loss of the window counts as a click
// in the close box, unless the dialog is already closed.
void V8ZDialog::DoWindowClosed(bool inByUser)
{
    if (!fShown)
        return;
    VRefPtr<V8ZDialog> keep(this);
    // Cleared before anything else runs, so a Close reached from here does not ask the presenter
    // to close a window that no longer exists.
    fShown = false;
    fHidden = false;
    AttachWindow(VWindow());
    if (inByUser && !fClosed)
        DoCloseBox();
}

// Starts the form's own timer, served by Idle. A zero or negative period stops it, and a start
// tick of 0 means now.
void V8ZDialog::StartTimer(int32_t inPeriod, uint32_t inStartTicks)
{
    fTimerPeriod = inPeriod > 0 ? inPeriod : 0;
    fTimerLast = inStartTicks != 0 ? inStartTicks : VTickClock::GetTicks();
}

// Sets the delegate's timer, separate from the form's, and returns the previous period so that a
// caller can restore it. A period of 0 stops it and -1 makes it fire at each check.
int32_t V8ZDialog::StartDelegateTimer(int32_t inPeriod)
{
    int32_t previous = fDelegateTimerPeriod;
    fDelegateTimerPeriod = inPeriod;
    if (inPeriod != 0)
        fDelegateTimerLast = VTickClock::GetTicks();
    return previous;
}

bool V8ZDialog::CallDelegateTimerIfNecessary()
{
    uint32_t now = VTickClock::GetTicks();
    if (fDelegateTimerPeriod == 0)
        return false;
    // The period has to be exceeded, not just reached: with a period of 60 last fired at tick
    // 1000, tick 1060 is too early and 1061 fires. The form timer in Idle already fires at 1060.
    if (fDelegateTimerPeriod != -1 && TickDistance(now, fDelegateTimerLast) <= uint32_t(fDelegateTimerPeriod))
        return false;
    if (fDelegate != nullptr)
        fDelegate->DoDialogDelegateTimer(this);
    // The tick read on entry is stored, so time spent in the delegate's callback counts towards
    // the next period.
    fDelegateTimerLast = now;
    return true;
}

// Does the periodic work in order: form timer, delegate timer, a waiting outside call, and last
// the closing of a finished modeless dialog, since the earlier steps may have finished it.
void V8ZDialog::Idle()
{
    if (fClosed)
        return;
    VRefPtr<V8ZDialog> keep(this);
    if (fTimerPeriod > 0) {
        uint32_t now = VTickClock::GetTicks();
        if (TickDistance(now, fTimerLast) >= uint32_t(fTimerPeriod)) {
            // Stored before the event goes out, so a handler that restarts the timer with
            // StartTimer does not have its start tick overwritten afterwards.
            fTimerLast = now;
            (void)DoCycle(kFormEvent_Timer);
        }
    }
    (void)CallDelegateTimerIfNecessary();
    if (fOutsideCallPending) {
        // Cleared before the event, so an outside call requested while it is being handled stays
        // pending for the next Idle.
        fOutsideCallPending = false;
        (void)DoCycle(kFormEvent_OutsideCall);
    }
    if (!fInModalLoop && fDone && !fClosingGuard && !fClosed) {
        fClosingGuard = true;
        if (_Epilogue())
            Close(false);
        fClosingGuard = false;
    }
}

// Changes the page and tells the delegate on both sides of the change. The current page, pages
// below 1 and pages past the form's count are ignored without a call: in a form of three pages, 4
// does nothing.
void V8ZDialog::GotoPage(int32_t inPage)
{
    int16_t page = int16_t(inPage);
    if (page == fPage || page < 1 || (fForm && page > fForm->GetPageCount()))
        return;
    int16_t old = fPage;
    if (fDelegate != nullptr)
        fDelegate->DoDialogPageClosed(this, old);
    // Changed between the two calls, so the delegate still finds the old page current when it
    // closes and the new one when it opens.
    fPage = page;
    if (fDelegate != nullptr)
        fDelegate->DoDialogPageOpened(this, page);
}

bool V8ZDialog::HasVariable(const VString& inName) const { return fVariables && fVariables->HasProperty(inName); }

// Reads a variable as a number: strings are parsed, numbers and booleans converted. For a missing
// variable or another kind it returns false and leaves 0 in outValue.
bool V8ZDialog::GetReal(const VString& inName, double& outValue)
{
    outValue = 0;
    VJSONValue v;
    if (!fVariables || !fVariables->GetProperty(inName, v))
        return false;
    if (v.IsString()) {
        outValue = v.GetStringPtr()->GetReal();
        return true;
    }
    if (!v.IsNumber() && !v.IsBool())
        return false;
    outValue = v.GetNumber();
    return true;
}

// Gives the text form of the value whatever its kind. A missing, undefined or null variable
// returns false with an empty string, which tells it apart from a variable holding empty text.
bool V8ZDialog::GetString(const VString& inName, VString& outValue)
{
    outValue.Clear();
    VJSONValue v;
    if (!fVariables || !fVariables->GetProperty(inName, v) || v.IsUndefined() || v.IsNull())
        return false;
    v.GetString(outValue);
    return true;
}

bool V8ZDialog::GetBool(const VString& inName, bool& outValue)
{
    outValue = false;
    VJSONValue v;
    if (!fVariables || !fVariables->GetProperty(inName, v))
        return false;
    // A number counts as true when it is not 0. The method's result confirms that the variable was
    // a boolean or a number, so callers should check it before relying on outValue.
    outValue = v.IsBool() ? v.IsTrue() : v.GetNumber() != 0;
    return v.IsBool() || v.IsNumber();
}

// Replaces the value whatever kind it had before, so setting a number on a text variable changes
// its kind. The change is marked, not drawn; SetString and SetBool work the same way.
void V8ZDialog::SetReal(const VString& inName, double inValue, bool)
{
    if (fVariables && fVariables->SetProperty(inName, VJSONValue(inValue)))
        fNeedsRedisplay = true;
}

void V8ZDialog::SetString(const VString& inName, const VString& inValue, bool)
{
    if (fVariables && fVariables->SetProperty(inName, VJSONValue(inValue)))
        fNeedsRedisplay = true;
}

void V8ZDialog::SetBool(const VString& inName, bool inValue, bool)
{
    if (fVariables && fVariables->SetProperty(inName, VJSONValue::Bool(inValue)))
        fNeedsRedisplay = true;
}

// Fills a new array completely before giving it to the variable, so a failed allocation leaves the
// old list and its selection intact.
void V8ZDialog::SetTextArray(const VString& inName, const std::vector<VString>& inElements)
{
    VRefPtr<VJSONArray> array = AdoptRef(new (std::nothrow) VJSONArray);
    if (!array || !fVariables)
        return;
    for (const VString& e : inElements)
        if (!array->Push(VJSONValue(e)))
            return;
    if (fVariables->SetProperty(inName, VJSONValue(array.Get())))
        fNeedsRedisplay = true;
    // The selection stays where it was while it still names an element.
    if (GetArraySelection(inName) > int32_t(inElements.size()))
        SetArraySelection(inName, 0);
}

// Returns the elements as text, converting those of another kind. The output is emptied first, so
// a false result, given when the variable is missing or not an array, comes with no elements.
bool V8ZDialog::GetTextArray(const VString& inName, std::vector<VString>& outElements) const
{
    outElements.clear();
    VJSONValue v;
    if (!fVariables || !fVariables->GetProperty(inName, v) || !v.IsArray())
        return false;
    const VJSONArray* array = v.GetArray();
    for (size_t i = 0; i < array->GetCount(); ++i) {
        VString text;
        array->GetAt(i).GetString(text);
        outElements.push_back(text);
    }
    return true;
}

namespace {

// Returns null when the array or one of its elements cannot be stored, never a partial array,
// which lets the setters keep the variable's old value on failure.
VRefPtr<VJSONArray> NumberArray(const std::vector<double>& inElements)
{
    VRefPtr<VJSONArray> array = AdoptRef(new (std::nothrow) VJSONArray);
    for (size_t i = 0; array && i < inElements.size(); ++i)
        if (!array->Push(VJSONValue(inElements[i])))
            return VRefPtr<VJSONArray>();
    return array;
}

VRefPtr<VJSONArray> TextArray(const std::vector<VString>& inElements)
{
    VRefPtr<VJSONArray> array = AdoptRef(new (std::nothrow) VJSONArray);
    for (size_t i = 0; array && i < inElements.size(); ++i)
        if (!array->Push(VJSONValue(inElements[i])))
            return VRefPtr<VJSONArray>();
    return array;
}

void ReadNumbers(const VJSONArray& inArray, std::vector<double>& outElements)
{
    outElements.clear();
    for (size_t i = 0; i < inArray.GetCount(); ++i) {
        const VJSONValue& v = inArray.GetAt(i);
        // Elements that are neither boolean nor number become 0 instead of being skipped, so
        // positions in the output match those in the array.
        outElements.push_back(v.IsBool() ? (v.GetBool() ? 1.0 : 0.0) : v.IsNumber() ? v.GetNumber() : 0.0);
    }
}

void ReadTexts(const VJSONArray& inArray, std::vector<VString>& outElements)
{
    outElements.clear();
    for (size_t i = 0; i < inArray.GetCount(); ++i) {
        VString text;
        inArray.GetAt(i).GetString(text);
        outElements.push_back(text);
    }
}

}   // namespace

void V8ZDialog::SetNumberArray(const VString& inName, const std::vector<double>& inElements)
{
    VRefPtr<VJSONArray> array = NumberArray(inElements);
    if (array && fVariables && fVariables->SetProperty(inName, VJSONValue(array.Get())))
        fNeedsRedisplay = true;
}

bool V8ZDialog::GetNumberArray(const VString& inName, std::vector<double>& outElements) const
{
    outElements.clear();
    VJSONValue v;
    if (!fVariables || !fVariables->GetProperty(inName, v) || !v.IsArray())
        return false;
    ReadNumbers(*v.GetArray(), outElements);
    return true;
}

// Stores the table as an array of row arrays, which may differ in length. The variable changes
// once the last row is in place, so a failure midway leaves the old table.
void V8ZDialog::SetNumberArray2D(const VString& inName, const std::vector<std::vector<double>>& inRows)
{
    VRefPtr<VJSONArray> rows = AdoptRef(new (std::nothrow) VJSONArray);
    for (size_t i = 0; rows && i < inRows.size(); ++i) {
        VRefPtr<VJSONArray> row = NumberArray(inRows[i]);
        if (!row || !rows->Push(VJSONValue(row.Get())))
            return;
    }
    if (rows && fVariables && fVariables->SetProperty(inName, VJSONValue(rows.Get())))
        fNeedsRedisplay = true;
}

bool V8ZDialog::GetNumberArray2D(const VString& inName, std::vector<std::vector<double>>& outRows) const
{
    outRows.clear();
    VJSONValue v;
    if (!fVariables || !fVariables->GetProperty(inName, v) || !v.IsArray())
        return false;
    const VJSONArray* rows = v.GetArray();
    for (size_t i = 0; i < rows->GetCount(); ++i) {
        // A row is added before its element is looked at, so one that is not an array gives an
        // empty row and later rows keep their index: [[1,2],5,[3]] reads as {1,2}, {}, {3}.
        outRows.emplace_back();
        if (rows->GetAt(i).IsArray())
            ReadNumbers(*rows->GetAt(i).GetArray(), outRows.back());
    }
    return true;
}

// Builds and replaces the table as SetNumberArray2D does, with text elements.
void V8ZDialog::SetTextArray2D(const VString& inName, const std::vector<std::vector<VString>>& inRows)
{
    VRefPtr<VJSONArray> rows = AdoptRef(new (std::nothrow) VJSONArray);
    for (size_t i = 0; rows && i < inRows.size(); ++i) {
        VRefPtr<VJSONArray> row = TextArray(inRows[i]);
        if (!row || !rows->Push(VJSONValue(row.Get())))
            return;
    }
    if (rows && fVariables && fVariables->SetProperty(inName, VJSONValue(rows.Get())))
        fNeedsRedisplay = true;
}

bool V8ZDialog::GetTextArray2D(const VString& inName, std::vector<std::vector<VString>>& outRows) const
{
    outRows.clear();
    VJSONValue v;
    if (!fVariables || !fVariables->GetProperty(inName, v) || !v.IsArray())
        return false;
    const VJSONArray* rows = v.GetArray();
    for (size_t i = 0; i < rows->GetCount(); ++i) {
        outRows.emplace_back();
        if (rows->GetAt(i).IsArray())
            ReadTexts(*rows->GetAt(i).GetArray(), outRows.back());
    }
    return true;
}

// Selections are kept beside the variables, by array name. Positions count from 1, and 0 means no
// selection, also for an array that never had one.
int32_t V8ZDialog::GetArraySelection(const VString& inName) const
{
    for (const auto& [name, position] : fArraySelections)
        if (name.EqualToString(inName, true))
            return position;
    return 0;
}

void V8ZDialog::SetArraySelection(const VString& inName, int32_t inPosition)
{
    std::vector<VString> elements;
    (void)GetTextArray(inName, elements);
    // A position outside the array becomes 0: with three elements, 3 is kept and 4 clears the
    // selection. A variable that is not an array counts as empty, so the array has to be filled
    // before its selection is set.
    const int32_t position = inPosition >= 1 && inPosition <= int32_t(elements.size()) ? inPosition : 0;
    fNeedsRedisplay = true;
    for (auto& [name, selected] : fArraySelections) {
        if (name.EqualToString(inName, true)) {
            selected = position;
            return;
        }
    }
    fArraySelections.emplace_back(inName, position);
}

int32_t V8ZDialog::GetLong(const VString& inName)
{
    double value = 0;
    // The range test is written as a negated "inside", so NaN fails it as well and the cast below
    // stays defined. Unreadable or out-of-range values give 0; others are cut towards zero, 2.9 to
    // 2 and -2.9 to -2.
    if (!GetReal(inName, value) || !(value >= -2147483648.0 && value <= 2147483647.0))
        return 0;
    return int32_t(value);
}

void V8ZDialog::SetLong(const VString& inName, int32_t inValue) { SetReal(inName, double(inValue), true); }

// Applies a change to each object that matches by name or by variable, since several objects may
// show one variable. The redisplay mark is set per match, so an unknown name has no effect.
template <class F>
void V8ZDialog::_ForEachMatch(const VString& inName, bool inByVariable, F inFunction)
{
    for (ObjectState& o : fObjects) {
        if ((inByVariable ? o.fVariable : o.fName).EqualToString(inName, false)) {
            inFunction(o);
            fNeedsRedisplay = true;
        }
    }
}

// Returns the first match in the form's order, or null. The pointer leads into fObjects and is not
// owned. Getters use this, so when several objects share a variable the first one answers for
// them.
const V8ZDialog::ObjectState* V8ZDialog::_FirstMatch(const VString& inName, bool inByVariable) const
{
    for (const ObjectState& o : fObjects) {
        if ((inByVariable ? o.fVariable : o.fName).EqualToString(inName, false))
            return &o;
    }
    return nullptr;
}

void V8ZDialog::SetEnabled(const VString& inName, bool inByVariable, bool inEnabled)
{
    _ForEachMatch(inName, inByVariable, [inEnabled](ObjectState& o) { o.fEnabled = inEnabled; });
}

// An unknown object reads as disabled, so false does not prove that the object exists; HasObject
// does. GetVisible behaves the same way.
bool V8ZDialog::GetEnabled(const VString& inName, bool inByVariable) const
{
    const ObjectState* o = _FirstMatch(inName, inByVariable);
    return o != nullptr && o->fEnabled;
}

void V8ZDialog::SetVisible(const VString& inName, bool inByVariable, bool inVisible)
{
    _ForEachMatch(inName, inByVariable, [inVisible](ObjectState& o) { o.fVisible = inVisible; });
}

bool V8ZDialog::GetVisible(const VString& inName, bool inByVariable) const
{
    const ObjectState* o = _FirstMatch(inName, inByVariable);
    return o != nullptr && o->fVisible;
}

void V8ZDialog::SetTitle(const VString& inName, bool inByVariable, const VString& inTitle)
{
    _ForEachMatch(inName, inByVariable, [&inTitle](ObjectState& o) { o.fTitle = inTitle; });
}

bool V8ZDialog::GetTitle(const VString& inName, bool inByVariable, VString& outTitle) const
{
    const ObjectState* o = _FirstMatch(inName, inByVariable);
    if (o == nullptr)
        return false;
    outTitle = o->fTitle;
    return true;
}

bool V8ZDialog::HasObject(const VString& inName) const { return _FirstMatch(inName, false) != nullptr; }

VString V8ZDialog::GetObjectType(const VString& inName, bool inByVariable) const
{
    const ObjectState* o = _FirstMatch(inName, inByVariable);
    return o != nullptr ? o->fType : VString();
}

void V8ZDialog::SetObjectAttribute(const VString& inName, bool inByVariable, const VString& inKey,
                                   const VJSONValue& inValue)
{
    _ForEachMatch(inName, inByVariable, [&](ObjectState& o) {
        // The attribute object is created at the first attribute, separately for each matching
        // object, so objects changed together can still be changed apart later.
        if (!o.fAttributes)
            o.fAttributes = AdoptRef(new (std::nothrow) VJSONObject);
        if (o.fAttributes)
            (void)o.fAttributes->SetProperty(inKey, inValue);
    });
}

bool V8ZDialog::GetObjectAttribute(const VString& inName, bool inByVariable, const VString& inKey,
                                   VJSONValue& outValue) const
{
    const ObjectState* o = _FirstMatch(inName, inByVariable);
    return o != nullptr && o->fAttributes && o->fAttributes->GetProperty(inKey, outValue);
}

bool V8ZDialog::GetValue(const VString& inName, VJSONValue& outValue) const
{
    return fVariables && fVariables->GetProperty(inName, outValue);
}

void V8ZDialog::SetValue(const VString& inName, const VJSONValue& inValue)
{
    if (fVariables && fVariables->SetProperty(inName, inValue))
        fNeedsRedisplay = true;
}

bool V8ZDialog::GetPicture(const VString& inName, VPicture& outPicture) const
{
    // Emptied first, so a false result comes with an empty picture. That covers a missing
    // variable, a value that is not a picture and a picture without content.
    outPicture = VPicture();
    VJSONValue v;
    if (!GetValue(inName, v))
        return false;
    const VJSONPicture* picture = VJSONPicture::CastJSONObject(v.GetObject());
    if (picture == nullptr || picture->GetPicture().IsPictEmpty())
        return false;
    outPicture = picture->GetPicture();
    return true;
}

void V8ZDialog::SetPicture(const VString& inName, const VPicture& inPicture)
{
    // An empty picture is stored as null rather than as a picture object, which keeps the variable
    // in place while its picture is removed.
    if (inPicture.IsPictEmpty()) {
        VJSONValue none;
        none.SetNull();
        SetValue(inName, none);
        return;
    }
    VRefPtr<VJSONObject> object = AdoptRef(VJSONPicture::CreateJSONObject(inPicture));
    if (object)
        SetValue(inName, VJSONValue(object.Get()));
}

// Gives the array the variable holds, not a copy, so changes through the pointer change the
// variable. The pointer is borrowed: it is good while the variable keeps that array, and SetValue
// or NewArray may end that.
VJSONArray* V8ZDialog::_ArrayOf(const VString& inName) const
{
    VJSONValue v;
    if (!fVariables || !fVariables->GetProperty(inName, v) || !v.IsArray())
        return nullptr;
    return const_cast<VJSONArray*>(v.GetArray());
}

// Gives the variable a new empty array and drops what is kept beside it, the selection and element
// 0. If the array cannot be allocated, nothing changes.
void V8ZDialog::NewArray(const VString& inName)
{
    VRefPtr<VJSONArray> array = AdoptRef(new (std::nothrow) VJSONArray);
    if (!array)
        return;
    SetValue(inName, VJSONValue(array.Get()));
    SetArraySelection(inName, 0);
    // Element 0 lives outside the array, so replacing the array does not remove it; left here, it
    // would show up as element 0 of the new one.
    for (auto it = fArrayZeros.begin(); it != fArrayZeros.end(); ++it) {
        if (it->first.EqualToString(inName, true)) {
            fArrayZeros.erase(it);
            break;
        }
    }
}

int32_t V8ZDialog::GetArraySize(const VString& inName) const
{
    const VJSONArray* array = _ArrayOf(inName);
    // -1 tells a variable that is missing or not an array from an empty array, which gives 0.
    return array != nullptr ? int32_t(array->GetCount()) : -1;
}

// Elements count from 1: in an array of three, 1 to 3 read the stored positions 0 to 2, and 4
// returns false. Index 0 is the separate element kept in fArrayZeros, which returns false until it
// has been set.
bool V8ZDialog::GetArrayElement(const VString& inName, int32_t inIndex, VJSONValue& outValue) const
{
    const VJSONArray* array = _ArrayOf(inName);
    if (array == nullptr || inIndex < 0 || inIndex > int32_t(array->GetCount()))
        return false;
    if (inIndex > 0) {
        outValue = array->GetAt(size_t(inIndex - 1));
        return true;
    }
    for (const auto& [name, value] : fArrayZeros) {
        if (name.EqualToString(inName, true)) {
            outValue = value;
            return true;
        }
    }
    return false;
}

void V8ZDialog::SetArrayElement(const VString& inName, int32_t inIndex, const VJSONValue& inValue)
{
    VJSONArray* array = _ArrayOf(inName);
    if (array == nullptr)
        return;
    fNeedsRedisplay = true;
    // An index outside the array appends the value instead of failing: in an array of three, index
    // 7 adds a fourth element and leaves no gap. Index 0 passes this test and is handled last.
    if (inIndex < 0 || inIndex > int32_t(array->GetCount())) {
        (void)array->Push(inValue);
        return;
    }
    if (inIndex > 0) {
        (void)array->SetAt(size_t(inIndex - 1), inValue);
        return;
    }
    for (auto& [name, value] : fArrayZeros) {
        if (name.EqualToString(inName, true)) {
            value = inValue;
            return;
        }
    }
    fArrayZeros.emplace_back(inName, inValue);
}

// Lends the array for direct changes. They bypass the setters, so the dialog is marked as changed
// when the array is handed out. The selection is not checked again here; a caller that shortens
// the array sees to it.
VJSONArray* V8ZDialog::GetArrayForWriting(const VString& inName)
{
    VJSONArray* array = _ArrayOf(inName);
    if (array != nullptr)
        fNeedsRedisplay = true;
    return array;
}

// Removes inCount elements from the 1-based position inStart: start 2, count 2 takes out stored
// positions 1 and 2. A start below 1 or a count of 0 or less does nothing, so element 0 cannot be
// deleted here.
void V8ZDialog::DeleteArrayElements(const VString& inName, int32_t inStart, int32_t inCount)
{
    VJSONArray* array = _ArrayOf(inName);
    if (array == nullptr || inStart < 1 || inCount <= 0)
        return;
    (void)array->RemoveAt(size_t(inStart - 1), size_t(inCount));
    fNeedsRedisplay = true;
    // Checked against the new size: with five elements and the fifth selected, removing two leaves
    // three, and the selection is cleared because it points past the end.
    if (GetArraySelection(inName) > int32_t(array->GetCount()))
        SetArraySelection(inName, 0);
}
