// The runtime error dialog (see VErrorDialogDelegate.h).
#include "app/dialogs/detail/VErrorDialogDelegate.h"

#include <string>

#include "app/startup/detail/EnvironmentChecks8Z.h"
#include "design/debugger/VMethodEditor.h"
#include "interpreter/processes/VErrorDisplay.h"
#include "opening/V8ZHostDatabase.h"
#include "opening/dialogs/V8ZDatabase_dial8z.h"
#include "opening/windows/V8ZDesignWindows.h"
#include "platform/ipc/VTask.h"

namespace ovak {

namespace {

constexpr const char* kErrorForm = "ErrorRuntime";

bool Flag(const VJSONObject& inDescription, const char* inName, bool inDefault)
{
    VJSONValue value;
    if (!inDescription.GetProperty(VString(inName), value) || !value.IsBool())
        return inDefault;
    return value.IsTrue();
}

VString Text(const VJSONObject& inDescription, const char* inName)
{
    VString text;
    (void)inDescription.GetPropertyAsString(inName, text);
    return text;
}

// The four characters of a component signature.
VString ComponentText(OsType inComponent)
{
    char chars[5] = {char(inComponent >> 24), char(inComponent >> 16), char(inComponent >> 8), char(inComponent), 0};
    return VString(chars);
}

}   // namespace

int32_t VErrorDialogDelegate::Show(VDBLanguageContext*, const VJSONObject& inDescription,
                                   const std::vector<VRefPtr<VErrorBase>>& inErrors)
{
    // A preemptive process has no window of its own to wait in: its error
    // is told as a headless run tells it.
    VTask* task = VTask::GetCurrent();
    if (gDatabase_dial8z == nullptr || task == nullptr || task->IsPreemptive())
        return kErrorAction_NotShown;
    VErrorDialogDelegate delegate(inDescription);
    // Edit opens the failed method's file in the Design environment's
    // method editor, where there is one.
    double line = 0;
    (void)inDescription.GetPropertyAsNumber("locationLine", line);
    if (HasMethodEditorOpener() &&
        methodeditor::FileOfMethodPath(gDatabase_application, Text(inDescription, "location"), delegate.fEditFile))
        delegate.fEditLine = int32_t(line);
    V8ZDialog* dialog = V8ZDialog::Create(gDatabase_dial8z, VString(kErrorForm), &delegate, nullptr);
    if (dialog == nullptr)
        return kErrorAction_NotShown;
    dialog->SetSaveWindowBounds(false);
    dialog->SetString(VString("Mess1"), Text(inDescription, "errMess"), false);
    dialog->SetString(VString("Mess2"), Text(inDescription, "actionMess"), false);
    dialog->SetString(VString("MESS_Location"), Text(inDescription, "location"), false);
    dialog->SetLong(VString("MESS_LocationLine"), int32_t(line));
    // The whole stack, oldest first, for the form's lists.
    std::vector<VString> components, texts;
    std::vector<double> codes;
    for (const VRefPtr<VErrorBase>& e : inErrors) {
        components.push_back(ComponentText(e->GetComponent()));
        codes.push_back(double(int32_t(e->GetNumber())));
        VString text;
        e->GetErrorDescription(text);
        texts.push_back(text);
    }
    dialog->SetTextArray(VString("Error_errorComponent"), components);
    dialog->SetNumberArray(VString("Error_errorCode"), codes);
    dialog->SetTextArray(VString("Error_errorDescription"), texts);
    // The window reads the buttons' states as it opens.
    delegate.EnableButtons(dialog);
    int32_t action = kErrorAction_NotShown;
    if (dialog->Show(V8ZDialog::kWindow_Plain, 0)) {
        dialog->RunEventLoop();
        // Closed without a button: the method stops, as Abort does.
        action = delegate.fAction != kErrorAction_None ? delegate.fAction : kErrorAction_Abort;
    }
    V8ZDialog::CloseAndRelease(dialog, false);
    // The method stops (as Abort) and its file opens at the line.
    if (action == kErrorAction_Edit)
        (void)RequestMethodEditor(gDatabase_application, delegate.fEditFile, delegate.fEditLine);
    return action;
}

void VErrorDialogDelegate::EnableButtons(V8ZDialog* inDialog) const
{
    inDialog->SetEnabled(VString("bTrace"), false, Flag(fDescription, "canTrace", false));
    inDialog->SetEnabled(VString("bEdit"), false, Flag(fDescription, "canEdit", false) || fEditFile.IsValid());
    inDialog->SetEnabled(VString("bAbort"), false, Flag(fDescription, "canAbort", true));
    inDialog->SetVisible(VString("bDebug"), false, false);
}

void VErrorDialogDelegate::DoDialogWillShow(V8ZDialog* inDialog) { EnableButtons(inDialog); }

void VErrorDialogDelegate::DoUserAction(V8ZDialog* inDialog, VFormObject*, const VString& inActionName)
{
    const std::string name = inActionName.ToStdString();
    int32_t action = kErrorAction_None;
    if (name == "bTrace")
        action = kErrorAction_Trace;
    else if (name == "bAbort")
        action = kErrorAction_Abort;
    else if (name == "bContinue")
        action = kErrorAction_Continue;
    else if (name == "bEdit")
        action = kErrorAction_Edit;
    if (action == kErrorAction_None || !inDialog->GetEnabled(inActionName, false))
        return;
    // Continue with the Option key down: the same error at the same place
    // is not shown again while the application runs.
    if (action == kErrorAction_Continue && optionenfoncee())
        AddIgnoredError(Text(fDescription, "errorIdentifier"));
    fAction = action;
    inDialog->Cancel();
}

}   // namespace ovak
