// Built-in modal dialogs in a window of the calling process: the form laid
// out from the dialog's objects, run by the forms runtime's data entry, and
// the user's answer handed back to the dialog. The dialogs of a window of
// their own, which the process's event loop runs beside its other windows,
// are in V8ZDialogOwnWindow.cpp.
#include "app/dialogs/detail/V8ZDialogWindow.h"
#include "app/dialogs/detail/V8ZDialogWindowShared.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Sources/CoreRuntime/VProcessWindowStacks.h"
#include "app/detail/V8ZApplication.h"
#include "forms/model/VJSONForm.h"
#include "forms/objects/framed/VFormObject_Tree.h"
#include "forms/objects/VFormObject_runtime.h"
#include "forms/runtime/VFormWindows.h"
#include "interpreter/processes/V8ZTask.h"
#include "interpreter/context/VDBLanguageContext_interpreted.h"
#include "interpreter/context/VDBLanguageRoot.h"
#include "language/definition/VLegacyLanguage.h"
#include "opening/dialogs/V8ZDialog.h"
#include "opening/windows/VWindowStack.h"
#include "platform/core/VJSONValue.h"

namespace ovak {

namespace {

constexpr double kDialogWidth = 400;
// About seven lines of text.
constexpr double kMultilineEntryHeight = 120;
constexpr double kListHeight = 120;
// The share of a row a titled entry's label takes, and the suffix of the
// label's object name.
constexpr double kLabelShare = 0.4;
constexpr const char* kLabelSuffix = ".label";
// Window type of a modal dialog box.
constexpr int32_t kModalDialogWindowType = 1;

VString DataText(const VJSONObject* inObject, const VString& inKey)
{
    VString text;
    if (inObject != nullptr)
        (void)inObject->GetPropertyAsString(inKey, text);
    return text;
}

// The title of a standard button: the one the description gives, else the
// one the dialog's object has (its delegate may have set it), else the
// usual one.
VString ButtonTitle(const V8ZDialog& inDialog, const VString& inName, const VJSONObject* inButtons, const char* inKey,
                    const char* inUsual)
{
    VString title = DataText(inButtons, VString(inKey));
    if (title.IsEmpty())
        (void)inDialog.GetTitle(inName, false, title);
    return title.IsEmpty() ? VString(inUsual) : title;
}

// Whether the description's buttons ask for something ("alternate",
// "option"): true, a number other than 0 or a text.
bool Asked(const VJSONObject* inButtons, const char* inKey)
{
    VJSONValue value;
    if (inButtons == nullptr || !inButtons->GetProperty(VString(inKey), value))
        return false;
    return value.IsTrue() || (value.IsNumber() && value.GetNumber() != 0) ||
           (value.IsString() && !value.GetStringPtr()->IsEmpty());
}

bool IsAlternateButton(const VDialogFormInfo::Object& inObject)
{
    return inObject.fType.EqualToString(VString("button"), false) &&
           inObject.fAction.EqualToString(VString("alternate"), false);
}

bool IsOptionCheckBox(const VDialogFormInfo::Object& inObject)
{
    return inObject.fType.EqualToString(VString("checkbox"), false) &&
           inObject.fName.EqualToString(VString("option"), false);
}

// Whether an object of the form is one the description may leave out and
// does: the third button and the option's check box, each unless the
// description's buttons ask for it.
bool Optional(const VDialogFormInfo::Object& inObject, const VJSONObject* inButtons)
{
    if (IsAlternateButton(inObject))
        return !Asked(inButtons, "alternate");
    if (IsOptionCheckBox(inObject))
        return !Asked(inButtons, "option");
    return false;
}

// A label for a titled entry, at the left of its row.
VRefPtr<VJSONObject> EntryLabel(const VString& inTitle, double inTop, double inWidth)
{
    auto label = AdoptRef(new (std::nothrow) VJSONObject);
    if (!label)
        return label;
    (void)label->SetProperty(VString("type"), VJSONValue(VString("text")));
    (void)label->SetProperty(VString("text"), VJSONValue(inTitle));
    SetBox(*label, kMargin, inTop + (kEntryHeight - kTextLineHeight) / 2, inWidth, kTextLineHeight);
    return label;
}

}   // namespace

// The form description of the dialog: its texts and entries one under the
// other, the accept and cancel buttons on a row at the
// bottom right. Null when the dialog has no button to end it, or has an
// object the window cannot show. inOwnButtons: whether the buttons of no
// action show too (left of the cancel button, in the form's order).
VRefPtr<VJSONObject> LayOutDialogForm(V8ZDialog& ioDialog, DialogWindow& ioWindow, OwnButtons inOwnButtons)
{
    const VDialogFormInfo* info = ioDialog.GetFormInfo();
    VJSONObject* data = ioDialog.GetFormData();
    auto objects = AdoptRef(new (std::nothrow) VJSONObject);
    if (info == nullptr || !objects)
        return nullptr;
    VJSONValue buttonsValue;
    const VJSONObject* buttons =
        data != nullptr && data->GetProperty(VString("buttons"), buttonsValue) ? buttonsValue.GetObject() : nullptr;
    const VString type = DataText(data, VString("type"));
    // A cancel button shows when the description asks for it; a dialog whose
    // description says nothing of its buttons shows it unless it is an alert.
    VJSONValue cancelValue;
    const bool wantsCancel = buttons != nullptr
                                 ? buttons->GetProperty(VString("cancel"), cancelValue) && cancelValue.IsTrue()
                                 : !type.EqualToString(VString("alert"), false);
    const double width = kDialogWidth - 2 * kMargin;
    double top = kMargin;
    for (const VDialogFormInfo::Object& o : info->GetObjects()) {
        if (!ioDialog.GetVisible(o.fName, false))
            continue;
        auto object = AdoptRef(new (std::nothrow) VJSONObject);
        if (!object)
            return nullptr;
        if (o.fType.EqualToString(VString("text"), false)) {
            VString text = DataText(data, o.fName);
            if (text.IsEmpty() && !o.fVariable.IsEmpty())
                (void)ioDialog.GetString(o.fVariable, text);
            if (text.IsEmpty())
                (void)ioDialog.GetTitle(o.fName, false, text);
            if (text.IsEmpty())
                continue;
            const double height = kTextLineHeight * LineCount(text);
            (void)object->SetProperty(VString("type"), VJSONValue(VString("text")));
            (void)object->SetProperty(VString("text"), VJSONValue(text));
            SetBox(*object, kMargin, top, width, height);
            top += height + kGap;
        } else if ((o.fType.EqualToString(VString("input"), false) ||
                    o.fType.EqualToString(VString("password"), false)) &&
                   !o.fVariable.IsEmpty()) {
            // The entry shows a variable of its own; the dialog's value goes
            // in once the form is open and comes back when it is accepted.
            (void)object->SetProperty(VString("type"), VJSONValue(VString("input")));
            // One line, where Return accepts the dialog, unless the form
            // asks for several.
            const bool multiline = o.fMultiline && !o.fType.EqualToString(VString("password"), false);
            (void)object->SetProperty(VString("multiline"), VJSONValue(VString(multiline ? "yes" : "no")));
            // A password shows bullets and never gives its text out.
            if (o.fType.EqualToString(VString("password"), false))
                (void)object->SetProperty(VString("fontFamily"), VJSONValue(VString("%password")));
            // A titled entry says what it asks for: its title at the left of
            // the row, the entry in the rest.
            VString title;
            (void)ioDialog.GetTitle(o.fName, false, title);
            double left = kMargin;
            if (!title.IsEmpty()) {
                const double labelWidth = std::floor(width * kLabelShare);
                VRefPtr<VJSONObject> label = EntryLabel(title, top, labelWidth);
                VString labelName(o.fName);
                labelName.AppendString(VString(kLabelSuffix));
                if (!label || !objects->SetProperty(labelName, VJSONValue(label.Get())))
                    return nullptr;
                left += labelWidth + kGap;
            }
            const double height = multiline ? kMultilineEntryHeight : kEntryHeight;
            SetBox(*object, left, top, width - (left - kMargin), height);
            top += height + kGap;
            ioWindow.fEntries.emplace_back(o.fName, o.fVariable);
        } else if (o.fType.EqualToString(VString("checkbox"), false) && !o.fVariable.IsEmpty() &&
                   !Optional(o, buttons)) {
            VString title;
            if (IsOptionCheckBox(o)) {
                // The option's check box: its label and state are the
                // description's.
                title = DataText(buttons, VString("optionTitle"));
                VJSONValue state;
                if (buttons != nullptr && buttons->GetProperty(VString("optionValue"), state) && state.IsNumber())
                    ioDialog.SetLong(o.fVariable, state.GetNumber() != 0 ? 1 : 0);
                ioWindow.fOptionCheckBox = o.fName;
            }
            if (title.IsEmpty())
                (void)ioDialog.GetTitle(o.fName, false, title);
            (void)object->SetProperty(VString("type"), VJSONValue(VString("checkbox")));
            (void)object->SetProperty(VString("text"), VJSONValue(title.IsEmpty() ? o.fName : title));
            SetBox(*object, kMargin, top, width, kTextLineHeight + 2);
            top += kTextLineHeight + 2 + kGap;
            ioWindow.fChecks.emplace_back(o.fName, o.fVariable);
        } else if (o.fType.EqualToString(VString("radio"), false) && !o.fVariable.IsEmpty()) {
            // Choosing a radio button clears the others of its group, as
            // the dialog's variables expect.
            VString title;
            (void)ioDialog.GetTitle(o.fName, false, title);
            (void)object->SetProperty(VString("type"), VJSONValue(VString("radio")));
            (void)object->SetProperty(VString("radioGroup"), VJSONValue(RadioGroupOf(o)));
            (void)object->SetProperty(VString("text"), VJSONValue(title.IsEmpty() ? o.fName : title));
            SetBox(*object, kMargin, top, width, kTextLineHeight + 2);
            top += kTextLineHeight + 2 + kGap;
            ioWindow.fChecks.emplace_back(o.fName, o.fVariable);
        } else if (o.fType.EqualToString(VString("list"), false) && !o.fVariable.IsEmpty()) {
            // The list the dialog's variable refers to, set once the form is
            // open; its selection goes back to the list when accepted.
            (void)object->SetProperty(VString("type"), VJSONValue(VString("list")));
            SetBox(*object, kMargin, top, width, kListHeight);
            top += kListHeight + kGap;
            ioWindow.fLists.emplace_back(o.fName, o.fVariable);
            VRefPtr<VTree> lines;
            if (!ItemLinesOf(ioDialog, o.fVariable, lines))
                return nullptr;
            if (lines)
                ioWindow.fLineLists.emplace_back(o.fVariable, lines);
        } else if (o.fType.EqualToString(VString("picture"), false)) {
            // The application's icon and a database's own picture only
            // decorate the dialog; a picture variable (a preview) shows
            // when it holds a picture (the login's custom picture is most
            // often none, and an empty square would only take room).
            VPicture picture;
            if (o.fVariable.IsEmpty() || !ioDialog.GetPicture(o.fVariable, picture))
                continue;
            PictureObject(*object, kMargin, top);
            top += kPictureSide + kGap;
            ioWindow.fPictures.emplace_back(o.fName, o.fVariable);
        } else if (o.fType.EqualToString(VString("button"), false) &&
                   (o.fAction.EqualToString(VString("accept"), false) ||
                    o.fAction.EqualToString(VString("cancel"), false))) {
            const bool accept = o.fAction.EqualToString(VString("accept"), false);
            if (accept ? !ioWindow.fAcceptButton.IsEmpty() : (!wantsCancel || !ioWindow.fCancelButton.IsEmpty()))
                continue;
            (void)object->SetProperty(VString("type"), VJSONValue(VString("button")));
            (void)object->SetProperty(VString("action"), VJSONValue(o.fAction));
            (void)object->SetProperty(VString("focusable"), VJSONValue::Bool(false));
            (void)object->SetProperty(
                VString("text"), VJSONValue(accept ? ButtonTitle(ioDialog, o.fName, buttons, "okTitle", "OK")
                                                   : ButtonTitle(ioDialog, o.fName, buttons, "cancelTitle", "Cancel")));
            if (accept)
                (void)object->SetProperty(VString("defaultButton"), VJSONValue::Bool(true));
            (accept ? ioWindow.fAcceptButton : ioWindow.fCancelButton) = o.fName;
        } else if (Optional(o, buttons)) {
            // A third button or a check box the description does not ask
            // for stays hidden.
            continue;
        } else if (IsAlternateButton(o)) {
            // The third button ends the dialog as the accept button does,
            // with its own answer.
            if (!ioWindow.fAlternateButton.IsEmpty())
                continue;
            (void)object->SetProperty(VString("type"), VJSONValue(VString("button")));
            (void)object->SetProperty(VString("action"), VJSONValue(VString("accept")));
            (void)object->SetProperty(VString("focusable"), VJSONValue::Bool(false));
            (void)object->SetProperty(VString("text"),
                                      VJSONValue(ButtonTitle(ioDialog, o.fName, buttons, "alternateTitle", "Other")));
            ioWindow.fAlternateButton = o.fName;
        } else if (o.fType.EqualToString(VString("button"), false) && o.fAction.IsEmpty()) {
            // A button without a title leads to a dialog of its own (as the
            // login's "change password") and is not offered in the window,
            // unless the caller reads the hit (the answers "for all" of a
            // confirmation); a titled one (the align dialog's "Apply")
            // shows whenever the dialog runs in the window.
            VString title;
            (void)ioDialog.GetTitle(o.fName, false, title);
            if (inOwnButtons == OwnButtons::kHidden || (inOwnButtons == OwnButtons::kInPlace && title.IsEmpty()))
                continue;
            (void)object->SetProperty(VString("type"), VJSONValue(VString("button")));
            (void)object->SetProperty(VString("action"), VJSONValue(VString("accept")));
            (void)object->SetProperty(VString("focusable"), VJSONValue::Bool(false));
            (void)object->SetProperty(VString("text"), VJSONValue(title.IsEmpty() ? o.fName : title));
            ioWindow.fOwnButtons.push_back(o.fName);
        } else {
            // An object the window cannot show (buttons of other actions,
            // ...): the dialog is not shown at all rather than shown
            // without it.
            return nullptr;
        }
        (void)objects->SetProperty(o.fName, VJSONValue(object.Get()));
    }
    if (ioWindow.fAcceptButton.IsEmpty())
        return nullptr;
    // The buttons: accept at the right, cancel to its left, the dialog's
    // own buttons to the left of these; the window widens when they do not
    // fit.
    const double buttonsTop = std::max(top, kMargin + kTextLineHeight + kGap);
    // From right to left.
    std::vector<const VString*> row{&ioWindow.fAcceptButton, &ioWindow.fCancelButton};
    for (auto it = ioWindow.fOwnButtons.rbegin(); it != ioWindow.fOwnButtons.rend(); ++it)
        row.push_back(&*it);
    const size_t shownButtons =
        size_t(std::count_if(row.begin(), row.end(), [](const VString* inName) { return !inName->IsEmpty(); })) +
        (ioWindow.fAlternateButton.IsEmpty() ? 0 : 1);
    const double formWidth = std::max(kDialogWidth, 2 * kMargin + double(shownButtons) * (kButtonWidth + kGap) - kGap);
    double right = formWidth - kMargin;
    for (const VString* name : row) {
        if (name->IsEmpty())
            continue;
        VJSONValue value;
        if (objects->GetProperty(*name, value) && value.GetObject() != nullptr)
            SetBox(*value.GetObject(), right - kButtonWidth, buttonsTop, kButtonWidth, kButtonHeight);
        right -= kButtonWidth + kGap;
    }
    // The third button stands apart at the left.
    if (!ioWindow.fAlternateButton.IsEmpty()) {
        VJSONValue value;
        if (objects->GetProperty(ioWindow.fAlternateButton, value) && value.GetObject() != nullptr)
            SetBox(*value.GetObject(), kMargin, buttonsTop, kButtonWidth, kButtonHeight);
    }
    auto page = AdoptRef(new (std::nothrow) VJSONObject);
    auto pages = AdoptRef(new (std::nothrow) VJSONArray);
    auto form = AdoptRef(new (std::nothrow) VJSONObject);
    if (!page || !pages || !form)
        return nullptr;
    (void)page->SetProperty(VString("objects"), VJSONValue(objects.Get()));
    VJSONValue none;
    none.SetNull();
    if (!pages->Push(none) || !pages->Push(VJSONValue(page.Get())))
        return nullptr;
    (void)form->SetProperty(VString("width"), VJSONValue(formWidth));
    (void)form->SetProperty(VString("height"), VJSONValue(buttonsTop + kButtonHeight + kMargin));
    (void)form->SetProperty(VString("windowTitle"), VJSONValue(ioDialog.GetWindowTitle()));
    (void)form->SetProperty(VString("pages"), VJSONValue(pages.Get()));
    return form;
}

namespace {

void SetCheckBoxValue(saisierec_runtime& ioEntry, const VString& inObject, int32_t inValue)
{
    VFormObject_runtime* object = ioEntry.FindObjectByName(inObject);
    if (object == nullptr)
        return;
    (void)object->SetLongValue(inValue != 0 ? 1 : 0);
    object->Inval(false, true);
}

// The window's list of the dialog's lines that stands for a list variable,
// or null.
VTree* LineListOf(const DialogWindow& inWindow, const VString& inVariable)
{
    for (const auto& [variable, lines] : inWindow.fLineLists)
        if (variable.EqualToString(inVariable, true))
            return lines.Get();
    return nullptr;
}

// What the description of a dialog that asks for it gets back: the button
// that ended it as "action" (1 the accept button, 2 the third one) when its
// form declares that variable, and the option's state as "optionValue"
// when the option was shown.
void AnswerDescription(V8ZDialog& ioDialog, const DialogWindow& inWindow, int32_t inAction)
{
    VJSONObject* data = ioDialog.GetFormData();
    const VDialogFormInfo* info = ioDialog.GetFormInfo();
    if (data == nullptr || info == nullptr)
        return;
    // The variable too: a declared variable named like a property of the
    // description is written back into it when the dialog closes.
    const VJSONObject* declared = info->GetVariables();
    if (declared != nullptr && declared->HasProperty(VString("action"))) {
        ioDialog.SetLong(VString("action"), inAction);
        (void)data->SetProperty(VString("action"), VJSONValue(double(inAction)));
    }
    if (inWindow.fOptionCheckBox.IsEmpty())
        return;
    for (const VDialogFormInfo::Object& o : info->GetObjects())
        if (o.fName.EqualToString(inWindow.fOptionCheckBox, true))
            (void)data->SetProperty(VString("optionValue"), VJSONValue(double(ioDialog.GetLong(o.fVariable))));
}

// The form of the dialog and its window on the stack of the calling
// process; false when either cannot be made.
bool OpenDialogWindow(V8ZDialog& ioDialog, VDBLanguageContext* inContext, VWindowStack& ioStack,
                      DialogWindow& outWindow, OwnButtons inOwnButtons)
{
    VRefPtr<VJSONObject> description = LayOutDialogForm(ioDialog, outWindow, inOwnButtons);
    if (!description)
        return false;
    outWindow.fForm = AdoptRef(
        new (std::nothrow) VJSONForm(gDatabase_dial8z, nullptr, ioDialog.GetFormName(), nullptr, description.Get()));
    if (!outWindow.fForm)
        return false;
    outWindow.fWindow = NewFormWindowFromLanguage(inContext, outWindow.fForm.Get(), kModalDialogWindowType,
                                                  kFormWindow_CenterH, kFormWindow_CenterV, &ioStack, VWindow());
    PlaceAtDialogBounds(ioDialog, outWindow.fWindow);
    PlaceAsAsked(ioDialog, outWindow.fWindow);
    return !outWindow.fWindow.IsNull();
}

}   // namespace

// Whether a built-in dialog that waits for the user ends now, cancelled.
// Its loop reads none of the process's commands but one: the others (a
// menu's, another process's) wait until the dialog is closed, as they would
// act on the windows behind it, but a quit (the interrupt signal's, another
// process's) is carried out at once, and the dialog ends so that its
// process reaches its own loop and ends with the application. A process
// being killed (the closing kills those that do not end) waits for no
// answer either.
bool ModalDialogEnds()
{
    V8ZTaskConcrete* process = GetCurrent8ZTask();
    if (process == nullptr)
        return false;
    if (process->GetTask() != nullptr && process->GetTask()->IsDying())
        return true;
    V8ZCommand quit;
    if (!process->PopCommandOfCode(FourCC("QUIT"), quit))
        return false;
    if (V8ZApplication* app = V8ZApplication::sSingleton)
        (void)app->Process8ZCommand(quit);   // the quit only sets the application's flags
    return true;
}

bool CanShowBuiltInDialog(V8ZDialog* inDialog)
{
    V8ZTaskConcrete* process = GetCurrent8ZTask();
    if (inDialog == nullptr || process == nullptr || gDatabase_dial8z == nullptr)
        return false;
    DialogWindow layout;
    return bool(LayOutDialogForm(*inDialog, layout));
}

bool RunBuiltInDialogWindow(V8ZDialog* inDialog, bool inReadsHit)
{
    const OwnButtons inOwnButtons = inReadsHit ? OwnButtons::kEndTheRun : OwnButtons::kInPlace;
    V8ZTaskConcrete* process = GetCurrent8ZTask();
    if (inDialog == nullptr || process == nullptr || gDatabase_dial8z == nullptr)
        return false;
    // Asked while its process quits: it ends unseen.
    if (ModalDialogEnds()) {
        inDialog->Cancel();
        return true;
    }
    // A dialog asked before the process runs code (the login while the
    // database opens) runs in a context of the dialogs' base of its own.
    VDBLanguageContext* context = process->GetLanguageContext();
    std::unique_ptr<VDBLanguageRoot> ownRoot;
    std::unique_ptr<VDBLanguageContext_interpreted> ownContext;
    if (context == nullptr) {
        VLegacyLanguage* language = VLegacyLanguage::GetCurrent();
        if (language == nullptr)
            language = &VLegacyLanguage::sInstance;
        ownRoot = std::make_unique<VDBLanguageRoot>(language);
        ownRoot->SetDatabase(gDatabase_dial8z);
        ownContext = std::make_unique<VDBLanguageContext_interpreted>(ownRoot.get());
        context = ownContext.get();
    }
    VRefPtr<VWindowStack> stack = AdoptRef(RetainProcessWindowStack(process->GetNumber()));
    DialogWindow shown;
    if (!stack || !OpenDialogWindow(*inDialog, context, *stack, shown, inOwnButtons)) {
        if (!shown.fWindow.IsNull()) {
            if (stack && stack->GetTopWindow() == shown.fWindow)
                (void)stack->PopTopFreeWindow();
            myDisposeWindow(shown.fWindow);
        }
        return false;
    }
    inDialog->AttachWindow(shown.fWindow);
    VRefPtr<V8ZDialog> keep(inDialog);

    std::vector<std::pair<VString, VString>> typed;
    std::vector<std::pair<VString, int32_t>> checked;
    std::vector<std::vector<int32_t>> selected;
    // What the check boxes and radio buttons were shown holding.
    std::vector<int32_t> shownChecks;
    bool accepted = false;
    bool alternate = false;
    VString ownHit;
    bool endedInPlace = false;
    int32_t error = 0;
    // What the dialog's choices are into the open form: the check boxes
    // and radio buttons, the pictures, and which of the choices and own
    // buttons the dialog has enabled.
    const auto showChoices = [&](saisierec_runtime& ioEntry) {
        shownChecks.clear();
        for (const auto& [object, variable] : shown.fChecks) {
            const int32_t value = inDialog->GetLong(variable) != 0 ? 1 : 0;
            SetCheckBoxValue(ioEntry, object, value);
            shownChecks.push_back(value);
        }
        for (const auto& [object, variable] : shown.fPictures) {
            VPicture picture;
            (void)inDialog->GetPicture(variable, picture);
            SetPictureValue(ioEntry, object, picture);
        }
        const auto followEnabled = [&](const VString& inName) {
            VFormObject_runtime* object = ioEntry.FindObjectByName(inName);
            const bool enabled = inDialog->GetEnabled(inName, false);
            if (object != nullptr && object->IsEnabled() != enabled)
                object->SetEnabled(enabled);
        };
        for (const auto& check : shown.fChecks)
            followEnabled(check.first);
        for (const VString& button : shown.fOwnButtons)
            followEnabled(button);
    };
    // The dialog's values into the open form.
    const auto showValues = [&](saisierec_runtime& ioEntry) {
        for (const auto& [object, variable] : shown.fEntries) {
            VString text;
            (void)inDialog->GetString(variable, text);
            SetEntryText(ioEntry, object, text);
        }
        showChoices(ioEntry);
        // The list shows its selection asked for beforehand (a list of
        // the dialog's lines its chosen line).
        for (const auto& [object, variable] : shown.fLists)
            if (auto* list = dynamic_cast<VFormObject_Tree*>(ioEntry.FindObjectByName(object))) {
                if (VTree* lines = LineListOf(shown, variable)) {
                    lines->ResetPendingSelection();
                    if (inDialog->GetLong(variable) > 0)
                        lines->GetPendingSelectionByRef().push_back(inDialog->GetLong(variable));
                    list->SetupObjectFinale(lines->GetTreeRef(), true);
                } else {
                    list->SetupObjectFinale(inDialog->GetLong(variable), true);
                }
            }
    };
    // The values the user left in the form into the dialog: an entry whose
    // text changed is an edit of its object; a check box the user changed,
    // or a radio button chosen, is a click on it as well (its delegate
    // follows it as it would a click in a window of its own), in the
    // form's order.
    // A choice the user changed into the dialog: an edit of its object,
    // and a click on it unless it is a radio button turned off.
    const auto takeChoice = [&](size_t inIndex, int32_t inValue) {
        inDialog->SetLong(shown.fChecks[inIndex].second, inValue);
        const VString& object = shown.fChecks[inIndex].first;
        inDialog->DoObjectEdited(object);
        const bool radio =
            std::any_of(inDialog->GetFormInfo()->GetObjects().begin(), inDialog->GetFormInfo()->GetObjects().end(),
                        [&](const VDialogFormInfo::Object& inObject) {
                            return inObject.fName.EqualToString(object, true) &&
                                   inObject.fType.EqualToString(VString("radio"), false);
                        });
        if (!radio || inValue != 0)
            inDialog->DoObjectAction(object);
    };
    const auto takeValues = [&] {
        for (size_t i = 0; i < typed.size() && i < shown.fEntries.size(); ++i) {
            VString before;
            (void)inDialog->GetString(typed[i].first, before);
            inDialog->SetString(typed[i].first, typed[i].second, true);
            if (!before.EqualToString(typed[i].second, true))
                inDialog->DoObjectEdited(shown.fEntries[i].first);
        }
        for (size_t i = 0; i < checked.size() && i < shown.fChecks.size() && i < shownChecks.size(); ++i)
            if (shownChecks[i] != checked[i].second)
                takeChoice(i, checked[i].second);
        // The rows chosen in a list are its selection for the dialog to read.
        for (size_t i = 0; i < selected.size() && i < shown.fLists.size(); ++i) {
            if (LineListOf(shown, shown.fLists[i].second) != nullptr) {
                // The chosen line's number (the first chosen), 0 for none.
                const int32_t line = selected[i].empty() ? 0 : selected[i].front();
                if (line != inDialog->GetLong(shown.fLists[i].second)) {
                    inDialog->SetLong(shown.fLists[i].second, line);
                    inDialog->DoObjectEdited(shown.fLists[i].first);
                }
                continue;
            }
            VRefPtr<VTree> list = AdoptRef(VTree::GetVTree(inDialog->GetLong(shown.fLists[i].second), nullptr));
            if (!list)
                continue;
            const std::vector<int32_t> before = list->GetPendingSelectionByRef();
            list->ResetPendingSelection();
            list->GetPendingSelectionByRef() = selected[i];
            if (before != selected[i])
                inDialog->DoObjectEdited(shown.fLists[i].first);
        }
    };
    {
        saisierec_runtime entry(gDatabase_dial8z, nullptr, context, shown.fWindow);
        entry.TakeWindowEntry(stack.Get());
        entry.SetLoadedRecord(-1, true);
        entry.SetSkipMandatoryCheck(true);
        accepted = RunDataEntryModally(
            entry, shown.fForm.Get(), &error,
            [&](saisierec_runtime& ioEntry) {
                // The texts the user left in the entries, read before the
                // form lets its objects go.
                typed.clear();
                checked.clear();
                selected.clear();
                alternate = false;
                ownHit.Clear();
                if (ioEntry.IsAccepted()) {
                    // The third button ended it: the button holds 1; so
                    // does a button of the dialog's own.
                    alternate =
                        !shown.fAlternateButton.IsEmpty() && CheckBoxValue(ioEntry, shown.fAlternateButton) != 0;
                    for (const VString& button : shown.fOwnButtons)
                        if (CheckBoxValue(ioEntry, button) != 0)
                            ownHit = button;
                    for (const auto& list : shown.fLists)
                        selected.push_back(SelectedItemRefs(ioEntry, list.first));
                    for (const auto& [object, variable] : shown.fEntries)
                        typed.emplace_back(variable, ioEntry.GetObjectValueText(ioEntry.FindObjectByName(object)));
                    for (const auto& [object, variable] : shown.fChecks)
                        checked.emplace_back(variable, CheckBoxValue(ioEntry, object));
                }
                if (ownHit.IsEmpty() || inOwnButtons != OwnButtons::kInPlace)
                    return false;
                // A button of the dialog's own fires in place: the dialog
                // takes the form's values first, and the form goes on
                // showing the dialog's values unless the button ended it.
                SetCheckBoxValue(ioEntry, ownHit, 0);
                takeValues();
                inDialog->DoObjectAction(ownHit);
                ownHit.Clear();
                if (inDialog->IsDone()) {
                    // Nothing is left to take when the run ends.
                    endedInPlace = true;
                    typed.clear();
                    checked.clear();
                    selected.clear();
                    return false;
                }
                ioEntry.ForgetCloseRequest();
                showValues(ioEntry);
                return true;
            },
            showValues,
            [&] {
                if (ModalDialogEnds())
                    return true;
                // A check box or radio button the user changed is heard at
                // once, as in a window of its own: what the dialog shows of
                // the choice (a preview, the choices it offers with it)
                // follows before the dialog is confirmed. Entries keep what
                // was typed until then.
                bool changed = false;
                for (size_t i = 0; i < shown.fChecks.size() && i < shownChecks.size() && !inDialog->IsDone(); ++i) {
                    const int32_t value = CheckBoxValue(entry, shown.fChecks[i].first);
                    if (value == shownChecks[i])
                        continue;
                    shownChecks[i] = value;
                    takeChoice(i, value);
                    changed = true;
                }
                if (inDialog->IsDone()) {
                    // The choice ended the dialog: it is answered already.
                    endedInPlace = true;
                    return true;
                }
                if (changed)
                    showChoices(entry);
                return false;
            });
    }
    // The window goes with the run: off the process's stack, then closed.
    KeepDialogBounds(*inDialog, shown.fWindow);
    inDialog->AttachWindow(VWindow());
    if (stack->GetTopWindow() == shown.fWindow)
        (void)stack->PopTopFreeWindow();
    if (!shown.fWindow.IsClosed())
        myDisposeWindow(shown.fWindow);
    if (error != 0)
        return false;
    if (endedInPlace)
        return true;
    if (accepted) {
        takeValues();
        if (!ownHit.IsEmpty()) {
            // The caller hears the button and decides what comes next.
            inDialog->DoObjectAction(ownHit);
            return true;
        }
        AnswerDescription(*inDialog, shown, alternate ? 2 : 1);
        if (!alternate) {
            inDialog->DoObjectAction(shown.fAcceptButton);
        } else {
            // Its delegate hears the button; the dialog ends answered.
            inDialog->DoObjectAction(shown.fAlternateButton);
            if (!inDialog->IsDone())
                inDialog->Validate();
        }
    } else if (!shown.fCancelButton.IsEmpty()) {
        inDialog->DoObjectAction(shown.fCancelButton);
    }
    // Escape or the close box end the dialog cancelled even without a
    // cancel button.
    if (!inDialog->IsDone())
        inDialog->Cancel();
    return true;
}

}   // namespace ovak
