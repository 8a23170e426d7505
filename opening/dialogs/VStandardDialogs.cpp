// Standard dialogs over the built-in dialog presenter. A dialog is shown
// only where a presenter is installed and does not intercept it; headless
// runs intercept (log) it and every caller then sees a cancelled dialog.
#include "opening/dialogs/VStandardDialogs.h"

#include <new>

#include "interpreter/processes/V8ZTask.h"
#include "interpreter/context/VDBLanguageContext_interpreted.h"
#include "platform/ipc/VTask.h"
#include "platform/mac/MacHandles.h"
#include "values/VLocalizedStrings.h"

namespace MessageDialogKeys {
// The first two name the built-in dialogs and go to the delegate's constructor. The others are
// property names in the JSON description or in its nested "buttons" object, so their spelling is a
// contract with the dialogs that read them.
const ovak::VString MESSAGE("MESSAGE");
const ovak::VString REQUEST("REQUEST");
const ovak::VString type("type");
const ovak::VString main("main");
const ovak::VString additional("additional");
const ovak::VString response("response");
const ovak::VString buttons("buttons");
const ovak::VString action("action");
const ovak::VString fullKeyboardAccess("fullKeyboardAccess");
const ovak::VString cancel("cancel");
const ovak::VString alternate("alternate");
const ovak::VString okTitle("okTitle");
const ovak::VString cancelTitle("cancelTitle");
const ovak::VString alternateTitle("alternateTitle");
const ovak::VString option("option");
const ovak::VString optionTitle("optionTitle");
const ovak::VString optionValue("optionValue");
}  // namespace MessageDialogKeys

namespace {

using namespace ovak;
namespace K = MessageDialogKeys;

// The JSON objects come from a non-throwing new and may be null. Skipping the write here lets
// callers build a description without testing each object; a failed allocation just leaves entries
// out.
void sd_Set(VJSONObject* inObject, const VString& inKey, const VJSONValue& inValue)
{
    if (inObject != nullptr)
        (void)inObject->SetProperty(inKey, inValue);
}

}  // namespace

// Both objects are created with one reference each, owned by the delegate and given back in the
// destructor. Either may be null when memory runs out, so each use tests it.
VStandardDialogDelegate::VStandardDialogDelegate(const VString& inDialogName)
    : fDialogName(inDialogName),
      fValues(new (std::nothrow) VJSONObject()),
      fDescription(new (std::nothrow) VJSONObject())
{
    sd_Set(fDescription, K::fullKeyboardAccess, VJSONValue::Bool(false));
}

VStandardDialogDelegate::~VStandardDialogDelegate()
{
    if (fValues != nullptr)
        fValues->Release();
    if (fDescription != nullptr)
        fDescription->Release();
}

// The text handed to the presenter when it is asked to intercept. Main text "Save?" with
// additional text "Changes exist" gives "Save? Changes exist"; without additional text no trailing
// blank is added.
VString VStandardDialogDelegate::DialogText() const
{
    VString text;
    if (fDescription != nullptr) {
        (void)fDescription->GetPropertyAsString(K::main, text);
        VString more;
        if (fDescription->GetPropertyAsString(K::additional, more) && !more.IsEmpty())
            (text += " ") += more;
    }
    return text;
}

bool VStandardDialogDelegate::RunModal(void* inParentWindow)
{
    // Reset first, so a delegate that is run again and then intercepted or refused does not answer
    // with its earlier result.
    fResult = false;
    I8ZDialogPresenter* presenter = I8ZDialogPresenter::Current();
    // No presenter: nothing can show a dialog; a headless presenter logs it.
    if (presenter == nullptr || presenter->InterceptDialog(DialogText()))
        return false;
    // Only a cooperative or main task shows a dialog itself; a preemptive
    // caller would have to hand it to the user-interface task, which this
    // build does not offer, so it gets a dialog that was not validated.
    VTask* task = VTask::GetCurrent();
    // The interception comes before this test, so a preemptive caller's dialog is still offered to
    // the presenter before it is turned down.
    if (task != nullptr && task->IsPreemptive() && !task->IsMain())
        return false;
    _ShowDialog(inParentWindow, true);
    // Written by DoDialogClosed while _ShowDialog runs. If the dialog could not be created it is
    // still false, which callers see as a cancel.
    return fResult;
}

// Creates the dialog with this object as its delegate, shows it, runs it until the user is done,
// then closes and releases it. The values go in through DoDialogWillShow and come back through
// DoDialogClosed.
void VStandardDialogDelegate::_ShowDialog(void* inParentWindow, bool inRun)
{
    I8ZDialogPresenter* presenter = I8ZDialogPresenter::Current();
    if (presenter == nullptr)
        return;
    VString type;
    // Just the exact type "alert" selects the alert form of creation and display; "confirm",
    // "request" or a missing type use the ordinary one.
    const bool alert = fDescription != nullptr && fDescription->GetPropertyAsString(K::type, type) && type == "alert";
    V8ZDialog* dialog = presenter->Create(fDialogName, this, fDescription, alert);
    if (dialog == nullptr)
        return;
    dialog->Show(1, inParentWindow, alert ? 0x20000u : 0u);
    if (inRun) {
        dialog->RunEventLoop();
        dialog->Close();
    }
    // Gives up the reference obtained from Create. Results have to be taken out before this point,
    // which DoDialogClosed does.
    dialog->Release();
}

// Copies each entry of fValues into the dialog object of the same name, choosing the setter by the
// JSON type. Entries that are neither number, string nor boolean are passed over.
void VStandardDialogDelegate::DoDialogWillShow(V8ZDialog* inDialog)
{
    if (inDialog == nullptr || fValues == nullptr)
        return;
    for (VIndex i = 0; i < fValues->GetCount(); ++i) {
        const VString* name = fValues->GetNthName(i);
        const VJSONValue* value = fValues->GetNthValue(i);
        if (name == nullptr || value == nullptr)
            continue;
        if (value->IsNumber())
            inDialog->SetReal(*name, value->GetNumber(), true);
        else if (value->IsString())
            inDialog->SetString(*name, *value->GetStringPtr(), true);
        else if (value->IsBool())
            inDialog->SetBool(*name, value->IsTrue(), true);
    }
}

void VStandardDialogDelegate::DoDialogClosed(V8ZDialog* inDialog)
{
    if (inDialog == nullptr)
        return;
    // Decided before anything is read back: after a cancel, fValues keeps what the caller put in.
    fResult = inDialog->IsValidated();
    if (fResult && fValues != nullptr) {
        for (VIndex i = 0; i < fValues->GetCount(); ++i) {
            const VString* name = fValues->GetNthName(i);
            // Needs the modifiable reference, since the answer replaces the value in place. The
            // type already stored picks the getter, so a number stays a number, and a value the
            // dialog cannot supply keeps its old content.
            VJSONValue* value = fValues->GetNthValueRef(i);
            if (name == nullptr || value == nullptr)
                continue;
            if (value->IsNumber()) {
                double d = 0;
                if (inDialog->GetReal(*name, d))
                    *value = VJSONValue(d);
            } else if (value->IsString()) {
                VString s;
                if (inDialog->GetString(*name, s))
                    *value = VJSONValue(s);
            } else if (value->IsBool()) {
                bool b = false;
                if (inDialog->GetBool(*name, b))
                    *value = VJSONValue::Bool(b);
            }
        }
    }
    // The delegate usually lives on its caller's stack, so the dialog must drop its pointer here
    // and not call it later. This runs for cancelled dialogs too.
    inDialog->DetachDelegate();
}

// ---------------------------------------------------------------- functions

namespace {

bool sd_Run(VStandardDialogDelegate& ioDelegate, void* inParentWindow) { return ioDelegate.RunModal(inParentWindow); }

void sd_Alert(const VString& inMessage, void* inParentWindow, const VString* inOnlyButtonTitle)
{
    // Flushing applies to the current task, so it is skipped when there is none.
    if (VTask::GetCurrent() != nullptr)
        VTask::FlushErrors();
    VStandardDialogDelegate d(K::MESSAGE);
    sd_Set(d.GetDescription(), K::type, VJSONValue(VString("alert")));
    sd_Set(d.GetDescription(), K::main, VJSONValue(inMessage));
    // Null means no title of the caller's own: the "buttons" object is then left out entirely.
    if (inOnlyButtonTitle != nullptr) {
        // The false argument makes the pointer take over the reference that new created instead of
        // adding a second one, so the object is freed with its last user. The confirmations and
        // requests below do the same.
        VRefPtr<VJSONObject> b(new (std::nothrow) VJSONObject(), false);
        sd_Set(b.Get(), K::okTitle, VJSONValue(*inOnlyButtonTitle));
        sd_Set(d.GetDescription(), K::buttons, VJSONValue(b.Get()));
    }
    (void)sd_Run(d, inParentWindow);
}

}  // namespace

void attention(const VString& inMessage, void* inParentWindow) { sd_Alert(inMessage, inParentWindow, nullptr); }

namespace {

// The refusal texts sit in one string list: item 5 is the shared lead, items 6 and 7 are the
// endings for a form and a menu. RefusalAlert joins the lead with one of the endings.
constexpr int kRefusalList = 56;
constexpr int kRefusalLead = 5;
constexpr int kRefusalForm = 6;
constexpr int kRefusalMenu = 7;
constexpr int32_t kErrFormRefused = -9991;

// The common lead of the refusal texts, then the text of the refusal.
void RefusalAlert(int inItem)
{
    VString lead, tail;
    gs(lead, kRefusalList, kRefusalLead);
    gs(tail, kRefusalList, inItem);
    lead.AppendString(tail);
    attention(lead, nullptr);
}

}   // namespace

// The alert is modal, so the error is set after the user has dismissed it. Without a current
// process, or when its context is not an interpreted one, just the alert happens.
void sorryform()
{
    RefusalAlert(kRefusalForm);
    if (ovak::V8ZTaskConcrete* process = ovak::GetCurrent8ZTask())
        if (auto* context = VDBLanguageContext_interpreted::From(process->GetLanguageContext()))
            context->SetError(kErrFormRefused);
}

void sorrymenu() { RefusalAlert(kRefusalMenu); }

// Differs from attention by its button title alone. It shows the alert and returns; ending the
// application is not done here.
void attentionQuit(const VString& inMessage, void* inParentWindow)
{
    const VString quit("Quit");
    sd_Alert(inMessage, inParentWindow, &quit);
}

// Asks for a confirmation with a cancel button. False means cancelled, but also that the dialog
// was intercepted, refused or could not be created, so callers should treat it as no consent. The
// leading window argument tells this overload from the one with button titles.
bool daccord(void* inParentWindow, const VString& inMain, const VString& inAdditional)
{
    VStandardDialogDelegate d(K::MESSAGE);
    sd_Set(d.GetDescription(), K::type, VJSONValue(VString("confirm")));
    sd_Set(d.GetDescription(), K::main, VJSONValue(inMain));
    if (!inAdditional.IsEmpty())
        sd_Set(d.GetDescription(), K::additional, VJSONValue(inAdditional));
    VRefPtr<VJSONObject> b(new (std::nothrow) VJSONObject(), false);
    sd_Set(b.Get(), K::cancel, VJSONValue::Bool(true));
    sd_Set(d.GetDescription(), K::buttons, VJSONValue(b.Get()));
    return sd_Run(d, inParentWindow);
}

bool daccord(const VString& inMain, const VString& inOKTitle, const VString& inCancelTitle, void* inParentWindow)
{
    VStandardDialogDelegate d(K::MESSAGE);
    sd_Set(d.GetDescription(), K::type, VJSONValue(VString("confirm")));
    sd_Set(d.GetDescription(), K::main, VJSONValue(inMain));
    VRefPtr<VJSONObject> b(new (std::nothrow) VJSONObject(), false);
    sd_Set(b.Get(), K::cancel, VJSONValue::Bool(true));
    // Both titles are written even when empty, unlike in Ask, which leaves out an empty title.
    sd_Set(b.Get(), K::okTitle, VJSONValue(inOKTitle));
    sd_Set(b.Get(), K::cancelTitle, VJSONValue(inCancelTitle));
    sd_Set(d.GetDescription(), K::buttons, VJSONValue(b.Get()));
    return sd_Run(d, inParentWindow);
}

namespace {
// The description carries the text both ways: ioResponse goes in as the proposed answer, and the
// same key is read after validation. On a cancel, or when no answer can be read, ioResponse keeps
// its content.
bool sd_Request(VStandardDialogDelegate& ioDelegate, VString& ioResponse, void* inParentWindow)
{
    sd_Set(ioDelegate.GetDescription(), K::response, VJSONValue(ioResponse));
    if (!sd_Run(ioDelegate, inParentWindow))
        return false;
    VString answer;
    if (ioDelegate.GetDescription() != nullptr &&
        ioDelegate.GetDescription()->GetPropertyAsString(K::response, answer))
        ioResponse = answer;
    return true;
}
}  // namespace

bool Ask(const VString& inMain, VString& ioResponse, const VString& inOKTitle, const VString& inCancelTitle,
         void* inParentWindow)
{
    VStandardDialogDelegate d(K::REQUEST);
    sd_Set(d.GetDescription(), K::type, VJSONValue(VString("request")));
    sd_Set(d.GetDescription(), K::main, VJSONValue(inMain));
    VRefPtr<VJSONObject> b(new (std::nothrow) VJSONObject(), false);
    sd_Set(b.Get(), K::cancel, VJSONValue::Bool(true));
    // An empty title is not written, so the key is absent and does not appear as a blank title.
    if (!inOKTitle.IsEmpty())
        sd_Set(b.Get(), K::okTitle, VJSONValue(inOKTitle));
    if (!inCancelTitle.IsEmpty())
        sd_Set(b.Get(), K::cancelTitle, VJSONValue(inCancelTitle));
    sd_Set(d.GetDescription(), K::buttons, VJSONValue(b.Get()));
    return sd_Request(d, ioResponse, inParentWindow);
}

// This overload takes an additional text in place of button titles and writes no "buttons" object
// at all.
bool Ask(const VString& inMain, const VString& inAdditional, VString& ioResponse, void* inParentWindow)
{
    VStandardDialogDelegate d(K::REQUEST);
    sd_Set(d.GetDescription(), K::type, VJSONValue(VString("request")));
    sd_Set(d.GetDescription(), K::main, VJSONValue(inMain));
    if (!inAdditional.IsEmpty())
        sd_Set(d.GetDescription(), K::additional, VJSONValue(inAdditional));
    return sd_Request(d, ioResponse, inParentWindow);
}

// Builds its own description because sd_Alert has no additional text. Without a current task the
// process name stays empty and the text ends after "Process: ".
void AlertStack(VDBLanguageContext* inContext)
{
    VString process;
    if (VTask* task = VTask::GetCurrent())
        task->GetName(process);
    // The label of the running code belongs to the interpreter; none is known here.
    VString more("Method: n/a\nProcess: ");
    more += process;
    VStandardDialogDelegate d(K::MESSAGE);
    sd_Set(d.GetDescription(), K::type, VJSONValue(VString("alert")));
    sd_Set(d.GetDescription(), K::main, VJSONValue(VString("Not enough stack space to complete the current method.")));
    sd_Set(d.GetDescription(), K::additional, VJSONValue(more));
    (void)d.RunModal(nullptr);
    (void)inContext;
    // Set after the dialog and whatever its outcome, so a headless run reports the error as well.
    erreure = -9996;
}
