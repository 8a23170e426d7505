// The compiler window's and the message window's delegates.
#include "compiler/ACompilerWindow.h"

#include "prefs/V8ZSettingsGeneralKeys.h"
#include "project/V8ZProject.h"
#include "compiler/ACompiler.h"
#include "compiler/detail/ACompilerTask.h"
#include "compiler/VCompilerFormServices.h"
#include "compiler/VCompilerLibrary.h"
#include "database/V8ZDatabase.h"
#include "database/VDBVirtualNames.h"
#include "interpreter/processes/V8ZProcesses.h"
#include "interpreter/processes/V8ZTask.h"
#include "methods/V8ZRepository.h"
#include "opening/V8ZDatabase_application.h"
#include "methods/V8ZRepository_resource.h"
#include "opening/dialogs/V8ZDatabase_dial8z.h"
#include "opening/dialogs/VStandardDialogs.h"
#include "platform/gui/VEvent.h"
#include "platform/gui/XMacEvent.h"
#include "platform/ipc/VTask.h"
#include "toolbox/tasks/VPreferences.h"
#include "values/VLocalizedStrings.h"
#include "values/VTree.h"

using namespace ovak;

namespace {

// Drives the compiler window and the message window through their dialogs' callbacks, and opens
// either of them on a command. A button of the compiler window starts or stops work on the compile
// task; a timer then reads the task and the error list and writes what it finds into the form's
// variables, buttons and titles. fState tells a click whether to start or to stop, and the timer
// sets it from the task's current project. The compiler holds the pointer to each open dialog,
// which the closing callbacks clear. Posted commands lead from arriving errors to the message
// window, and from there to the compiler window.
constexpr int kWindowStrings = 190;
constexpr int kTitleCompile = 17;
constexpr int kTitleCheckSyntax = 20;
constexpr int kTitleRunning = 22;
constexpr int kTitleTyping = 36;
constexpr int kAlertNoMethodToOpen = 60;
constexpr int32_t kTimerPeriod = 10;
// The settings dialog of the structure's settings.
constexpr int kCompilerSettingsKind = 2;
constexpr OsType kCloseCommand = FourCC("CLOS");
constexpr OsType kShowWindowCommand = FourCC("COMP");
// The first argument of "COMP" posted by the message window's button: show
// the compiler window (errors arriving post it with 0).
constexpr int16_t kFromMessageWindow = 1;

VString cw_String(int inItem)
{
    VString text;
    gs(text, kWindowStrings, inItem);
    return text;
}

// The name of the button that belongs to a project type; a type without a button of its own falls
// to "bCompile". The timer uses it to retitle the button of what runs or ran last.
const char* cw_ButtonOf(int32_t inType)
{
    switch (inType) {
        case ACompiler::eProject_CheckSyntax:
            return "bCheckSyntax";
        case ACompiler::eProject_TypingMethods:
            return "bGenerateCompilerMethods";
        default:
            return "bCompile";
    }
}

int cw_IdleTitleOf(int32_t inType)
{
    switch (inType) {
        case ACompiler::eProject_CheckSyntax:
            return kTitleCheckSyntax;
        case ACompiler::eProject_TypingMethods:
            return kTitleTyping;
        default:
            return kTitleCompile;
    }
}

// The result text of a type and outcome; 0 for a type without one.
int cw_ResultOf(int32_t inType, bool inSucceeded)
{
    switch (inType) {
        case ACompiler::eProject_Compile:
            return inSucceeded ? 39 : 38;
        case ACompiler::eProject_CheckSyntax:
            return inSucceeded ? 43 : 42;
        case ACompiler::eProject_TypingMethods:
            return inSucceeded ? 58 : 59;
        default:
            return 0;
    }
}

bool cw_Writable(const ACompiler& inCompiler)
{
    return inCompiler.GetDatabase() != nullptr && inCompiler.GetDatabase()->IsStructureWritable();
}

// Asks whichever of the two repository kinds the database has. No database, no repository or
// another kind counts as having no valid code, which keeps the clean button off in DoDialogTimer.
bool cw_HasValidCode(const ACompiler& inCompiler)
{
    V8ZDatabase* database = inCompiler.GetDatabase();
    VDBMethodRepository* repository = database != nullptr ? database->GetRepository() : nullptr;
    if (auto* files = dynamic_cast<V8ZRepository_file*>(repository))
        return files->ContainsValidCompiledCode(1);
    if (auto* resources = dynamic_cast<V8ZRepository_resource*>(repository))
        return resources->ContainsValidCompiledCode(1);
    return false;
}

void cw_SetEnabled(V8ZDialog* inDialog, const char* inName, bool inEnabled)
{
    inDialog->SetEnabled(VString(inName), true, inEnabled);
}

}   // namespace

// Scales progress to the 200 steps of the bar: 30 of 120 gives 30 * 200 / 120 = 50. A total below
// 1, as ResetProgress leaves it, gives 0 and avoids the division by zero.
int32_t ACompilerWindow::Thermometer(int32_t inCurrent, int32_t inTotal)
{
    if (inTotal < 1)
        return 0;
    // The product is taken in 64 bits, because a count above 10737418 times 200 no longer fits in
    // 32.
    return int32_t(int64_t(inCurrent) * 200 / int64_t(inTotal));
}

void ACompilerWindow::_ResetStatus(V8ZDialog* inDialog)
{
    inDialog->SetLong(VString("vCountWarnings"), 0);
    inDialog->SetLong(VString("vCountErrors"), 0);
    inDialog->SetLong(VString("vThermo"), 0);
    inDialog->SetString(VString("vCompilResult"), VString(), true);
}

// The form shows the list through the reference number of its tree, with 0 standing for no tree.
// Call it after each change of the list or of its filter, so that the form follows the tree the
// list gives now.
void ACompilerWindow::_SetErrors(V8ZDialog* inDialog)
{
    VTree* tree = fCompiler->GetErrorList().GetTree();
    inDialog->SetLong(VString("vErrors"), tree != nullptr ? tree->GetTreeRef() : 0);
}

void ACompilerWindow::DoDialogLoaded(V8ZDialog* inDialog)
{
    fState = 0;
    fLastStamp = 0;
    V8ZDatabase* database = fCompiler->GetDatabase();
    const VPreferences* prefs = database != nullptr ? database->GetUserPreferences() : nullptr;
    // The filter is set before the tree is handed to the form. Without a database or preferences
    // the setting's own default applies.
    fCompiler->GetErrorList().SetShowWarnings(prefs != nullptr ? prefs->GetValue(SettingsCompiler::display_warnings)
                                                               : SettingsCompiler::display_warnings.GetDefault());
    _SetErrors(inDialog);
    _ResetStatus(inDialog);
}

// Puts the form into its idle look and starts the timer. The first tick then corrects the buttons
// if a compile is already running.
void ACompilerWindow::DoDialogWillShow(V8ZDialog* inDialog)
{
    _SetErrors(inDialog);
    inDialog->SetLong(VString("bWarnings"), fCompiler->GetErrorList().GetShowWarnings() ? 1 : 0);
    inDialog->SetString(VString("vCompilResult"), VString(), true);
    cw_SetEnabled(inDialog, "bAbort", false);
    const bool writable = cw_Writable(*fCompiler);
    cw_SetEnabled(inDialog, "bCompile", writable);
    cw_SetEnabled(inDialog, "bGenerateCompilerMethods", writable);
    const bool project = fCompiler->GetDatabase() != nullptr && fCompiler->GetDatabase()->GetProject() != nullptr;
    // A project database needs only a writable structure for cleaning; another database must also
    // hold valid compiled code, or there is nothing to remove.
    cw_SetEnabled(inDialog, "bCleanObjects", project ? writable : writable && cw_HasValidCode(*fCompiler));
    if (ACompilerTask* task = fCompiler->GetTask())
        task->ResetProgress();
    // The timer runs until DoDialogTimer finds the task without a project and stops it.
    inDialog->StartTimer(kTimerPeriod, 0);
    // The last argument is the visibility: the thermometer gives way to the result text, as it
    // does again at the end of a compile.
    inDialog->SetVisible(VString("vThermo"), true, false);
    inDialog->SetVisible(VString("CompilationResultText"), false, true);
}

// Handles the buttons by their object names. The three start buttons serve two ends: with fState
// at 0 they start their work, otherwise they stop what runs. DoDialogTimer keeps only the running
// type's button enabled, so the click that stops comes from the button that carries the running
// title.
void ACompilerWindow::DoUserAction(V8ZDialog* inDialog, VFormObject*, const VString& inName)
{
    const std::string name = inName.ToStdString();
    ACompilerErrorList& errors = fCompiler->GetErrorList();
    if (name == "bCompile" || name == "bCheckSyntax" || name == "bGenerateCompilerMethods") {
        if (fState == 0) {
            if (name == "bCompile")
                fCompiler->Compile(true, ACompiler::eArch_Default);
            else if (name == "bCheckSyntax")
                fCompiler->CheckSyntax();
            else
                fCompiler->CreateTypingMethods(XMacEvent::IsCurrentAlternateKeyDown());
        } else {
            // The running button stops what runs.
            ACompilerTask* task = fCompiler->GetTask();
            // Pass 0 means that the compiler is not in a pass, so no abort is requested then and
            // only the shown counts are reset.
            if (task != nullptr && task->GetPassNumber() != 0)
                task->RequestAbort();
            _ResetStatus(inDialog);
        }
    } else if (name == "bAbort") {
        if (ACompilerTask* task = fCompiler->GetTask())
            task->RequestAbort();
    } else if (name == "bErrors") {
        errors.SetShowErrors(inDialog->GetLong(VString("bErrors")) != 0);
        _SetErrors(inDialog);
    } else if (name == "bWarnings") {
        // The checkbox value filters the list at once and is also stored as the preference that
        // DoDialogLoaded reads back. The errors checkbox above is not stored.
        const bool show = inDialog->GetLong(VString("bWarnings")) > 0;
        errors.SetShowWarnings(show);
        _SetErrors(inDialog);
        if (V8ZDatabase* database = fCompiler->GetDatabase())
            if (VPreferences* prefs = database->GetUserPreferences()) {
                prefs->SetValue(SettingsCompiler::display_warnings, show);
                // The host keeps its user preferences in a file of their own.
                if (auto* host = dynamic_cast<V8ZDatabase_application*>(database))
                    (void)host->_SaveUserPreferences();
            }
    } else if (name == "hPrefs") {
        compiler_OpenSettings(fCompiler->GetDatabase(), "/Database/Compiler", kCompilerSettingsKind);
    } else if (name == "bCleanObjects") {
        // Compiled code must not be removed while a compile may be producing it.
        if (fState != 0)
            return;
        V8ZDatabase* database = fCompiler->GetDatabase();
        VDBMethodRepository* repository = database != nullptr ? database->GetRepository() : nullptr;
        if (auto* files = dynamic_cast<V8ZRepository_file*>(repository))
            files->RemoveCompiledInfo();
        else if (auto* resources = dynamic_cast<V8ZRepository_resource*>(repository))
            resources->RemoveCompiledInfo();
        // The errors belong to the code just removed, so they go with it, and vErrors is set again
        // to follow the emptied list.
        errors.DisposeErrors();
        _SetErrors(inDialog);
        inDialog->SetString(VString("vCompilResult"), VString(), true);
        // Nothing is left to clean. The button comes back after a compile that leaves valid code,
        // or when the window is shown again and its conditions hold.
        cw_SetEnabled(inDialog, "bCleanObjects", false);
    }
}

void ACompilerWindow::OpenError(ACompilerError* inError)
{
    if (inError == nullptr)
        return;
    // An error without a method, or with method number -1, has no place to go to: the user gets an
    // alert and the current error stays as it was.
    if (inError->GetMethod() == nullptr || inError->GetMethodID() == -1) {
        VString message = cw_String(kAlertNoMethodToOpen);
        attention(message, nullptr);
        return;
    }
    fCompiler->GetErrorList().SetCurrentError(inError, true);
    (void)inError->OpenMethod();   // the method editor at the error's line, in the Design environment
}

void ACompilerWindow::DoObjectMouseEvent(V8ZDialog* inDialog, VFormObject*, VMouseEvent& inEvent)
{
    const VCompilerFormServices& services = compiler_GetFormServices();
    // Only the second click of a series counts, so a third one does not open the error again. The
    // selection comes from a form service that may not be installed, and OpenError takes the null
    // it may return.
    if (inEvent.GetClickCount() != 2 || services.fSelectedError == nullptr)
        return;
    OpenError(services.fSelectedError(inDialog, VString("vErrors"), fCompiler->GetErrorList()));
}

bool ACompilerWindow::DoDialogProcess8ZCommand(V8ZDialog* inDialog, const V8ZCommand* inCommand)
{
    // False leaves every other command, and a null one, unhandled by this window.
    if (inCommand == nullptr || inCommand->fCode != kCloseCommand)
        return false;
    inDialog->Close();
    return true;
}

void ACompilerWindow::DoDialogActivated(V8ZDialog*)
{
    // The window's menus are the application's standard ones, which the
    // application's menu manager installs for a dialog without a menu bar.
}

void ACompilerWindow::DoDialogClosed(V8ZDialog* inDialog)
{
    // Compared first, so that the closing of an earlier dialog does not clear the pointer to a
    // newer one.
    if (fCompiler->GetWindowDialog() == inDialog)
        fCompiler->SetWindowDialog(nullptr);
}

// One tick of the display. It takes in waiting errors, refreshes the list, then shows either the
// running or the idle state, and last the counts and the thermometer. A tick that finds the task
// idle also shows a pending result and stops the timer, after which the form stays as that tick
// left it.
void ACompilerWindow::DoDialogTimer(V8ZDialog* inDialog)
{
    ACompilerTask* task = fCompiler->GetTask();
    if (task == nullptr || !task->IsTaskRunning())
        return;
    ACompilerErrorList& errors = fCompiler->GetErrorList();
    (void)errors.ProcessErrors();
    // The tree is handed over again only when the list's stamp has moved, which spares the form a
    // needless refresh on quiet ticks. The errors must be processed before this, so that the stamp
    // and the counts below include them.
    if (errors.GetStamp() != fLastStamp) {
        fLastStamp = errors.GetStamp();
        _SetErrors(inDialog);
    }
    inDialog->SetString(VString("vPathName"), task->GetPathName(), true);
    const bool writable = cw_Writable(*fCompiler);
    // _Finish clears the task's project, so once a compile is over its type comes from the
    // compiler, and the right button gets its idle title back.
    const int32_t type =
        task->GetCurrentProject() != nullptr ? task->GetProjectType() : fCompiler->GetLastProjectType();
    if (task->GetCurrentProject() != nullptr) {
        inDialog->SetTitle(VString(cw_ButtonOf(type)), true, cw_String(kTitleRunning));
        fState = 1;
        cw_SetEnabled(inDialog, "bCleanObjects", false);
        // Only the button of the running type can stay enabled, now as the stop button. During a
        // syntax check, for example, "bCheckSyntax" is on while "bCompile" and this one are off.
        cw_SetEnabled(inDialog, "bGenerateCompilerMethods", type == ACompiler::eProject_TypingMethods);
        cw_SetEnabled(inDialog, "bCompile", type == ACompiler::eProject_Compile && writable);
        cw_SetEnabled(inDialog, "bCheckSyntax", type == ACompiler::eProject_CheckSyntax);
    } else {
        cw_SetEnabled(inDialog, "bCompile", writable);
        cw_SetEnabled(inDialog, "bCheckSyntax", true);
        inDialog->SetTitle(VString(cw_ButtonOf(type)), true, cw_String(cw_IdleTitleOf(type)));
        fState = 0;
        if (task->GetPassNumber() == 0) {
            cw_SetEnabled(inDialog, "bGenerateCompilerMethods", writable);
            // Only a compile can switch cleaning on here. After a syntax check or typing methods
            // the button stays off, as the running state left it.
            if (type == ACompiler::eProject_Compile && writable && cw_HasValidCode(*fCompiler))
                cw_SetEnabled(inDialog, "bCleanObjects", true);
        }
        // A result is shown once. The flag is cleared even for a type without a text, so it does
        // not wait for a later tick. A failed syntax check, for example, gives string 42, a
        // successful compile 39.
        if (fCompiler->IsResultPending()) {
            const int result = cw_ResultOf(type, fCompiler->GetTaskSucceeded());
            if (result != 0) {
                inDialog->SetString(VString("vCompilResult"), cw_String(result), true);
                inDialog->SetVisible(VString("vThermo"), true, false);
                inDialog->SetVisible(VString("CompilationResultText"), false, true);
            }
            fCompiler->ClearResultPending();
        }
        // The rest of this tick still runs, so the final counts and the thermometer reach the
        // form.
        inDialog->StopTimer();
    }
    // An abort can be asked for only within a pass, and only once: after the request the button
    // stays off until _Finish has cleared it and a new pass begins.
    cw_SetEnabled(inDialog, "bAbort", !task->IsPaused() && !task->IsAbortRequested() && task->GetPassNumber() != 0);
    const int32_t warnings = errors.GetWarningCount();
    const int32_t count = errors.GetErrorCount();
    inDialog->SetLong(VString("vCountWarnings"), warnings);
    inDialog->SetLong(VString("vCountErrors"), count);
    inDialog->SetVisible(VString("mPictErrorsTrue"), false, count > 0);
    inDialog->SetVisible(VString("mPictWarningTrue"), false, warnings > 0);
    inDialog->SetLong(VString("vThermo"), Thermometer(task->GetProgress(), task->GetProgressMax()));
}

void ACompilerMsgWindow::DoDialogClosed(V8ZDialog* inDialog)
{
    if (fCompiler->GetMsgWindowDialog() == inDialog)
        fCompiler->SetMsgWindowDialog(nullptr);
}

void ACompilerMsgWindow::DoUserAction(V8ZDialog* inDialog, VFormObject*, const VString& inName)
{
    if (!inName.EqualToString(VString("bShowCompilerWindow"), true))
        return;
    // The compiler window is opened by the design process, so the button only posts the command
    // there. Its arguments, 1 and 1, are those that compiler_ProcessCommand takes as a call from
    // this window. With no design process the window just closes.
    const int32_t design = db_GetDesignProcessNumber();
    if (design > 0)
        (void)Post8ZCommand(design, kShowWindowCommand, kFromMessageWindow, 1);
    inDialog->Close();
}

namespace {

// Opens one of the compiler's two dialogs on its built-in form, or brings
// back the one open; the compiler holds it while it is open. Null when no
// dialog could be made or nobody shows it.
V8ZDialog* cw_Show(ACompiler* inCompiler, const char* inForm, I8ZDialogDelegate* inDelegate,
                   V8ZDialog* (ACompiler::*inGet)() const, void (ACompiler::*inSet)(V8ZDialog*))
{
    if (inCompiler == nullptr || inDelegate == nullptr || gDatabase_dial8z == nullptr)
        return nullptr;
    // A dialog that is still open is shown again rather than made twice. The two member pointers
    // choose which of the compiler's dialogs is meant.
    if (V8ZDialog* open = (inCompiler->*inGet)(); open != nullptr && !open->IsClosed()) {
        (void)open->Show();
        return open;
    }
    V8ZDialog* dialog = V8ZDialog::Create(gDatabase_dial8z, VString(inForm), inDelegate, nullptr);
    if (dialog == nullptr)
        return nullptr;
    (inCompiler->*inSet)(dialog);
    // Show alone is not enough: the dialog must also be visible and not already done when the call
    // returns. The compiler gets the pointer before this, so that a closing during Show can clear
    // it.
    const bool shown = dialog->Show(V8ZDialog::kWindow_Editor, 0) && dialog->IsVisible() && !dialog->IsDone();
    dialog->Release();   // the compiler holds it
    if (!shown) {
        // Nobody shows it (headless: the dialog was only logged).
        if ((inCompiler->*inGet)() == dialog)
            dialog->Close(false);
        (inCompiler->*inSet)(nullptr);
        return nullptr;
    }
    return dialog;
}

}   // namespace

// Opens or brings back the compiler window, then closes the message window. When the compiler
// window cannot be shown, the message window stays open.
V8ZDialog* compiler_ShowCompilerWindow(ACompiler* inCompiler)
{
    if (inCompiler == nullptr)
        return nullptr;
    V8ZDialog* dialog = cw_Show(inCompiler, "Compiler", inCompiler->GetWindowDelegate(), &ACompiler::GetWindowDialog,
                                &ACompiler::SetWindowDialog);
    // The message window only leads here: it has said what it had to say.
    if (dialog != nullptr)
        if (V8ZDialog* messages = inCompiler->GetMsgWindowDialog(); messages != nullptr && !messages->IsClosed())
            messages->Close(false);
    return dialog;
}

V8ZDialog* compiler_ShowMessageWindow(ACompiler* inCompiler)
{
    if (inCompiler == nullptr)
        return nullptr;
    return cw_Show(inCompiler, "CompilerMessages", inCompiler->GetMsgWindowDelegate(), &ACompiler::GetMsgWindowDialog,
                   &ACompiler::SetMsgWindowDialog);
}

bool compiler_ProcessCommand(const V8ZCommand& inCommand)
{
    const bool window = inCommand.fCode == FourCC("CPWD");
    // "COMP" is taken only with a second argument of 1; any other form of it is left to the
    // caller.
    if (!window && !(inCommand.fCode == kShowWindowCommand && inCommand.fParam2 == 1))
        return false;
    auto* host = dynamic_cast<V8ZDatabase_application*>(db_GetHostDatabase());
    ACompiler* compiler = host != nullptr ? host->GetCompiler() : nullptr;
    // The command was recognized, so it counts as handled even when there is no compiler to open a
    // window for.
    if (compiler == nullptr)
        return true;
    if (window || inCommand.fParam1 == kFromMessageWindow) {
        (void)compiler_ShowCompilerWindow(compiler);
        return true;
    }
    // Errors arrived: with the compiler window open they only refresh it;
    // otherwise the message window tells of them, once for a compile (the
    // errors of one compile post many of these).
    if (compiler->GetWindowDialog() != nullptr || compiler->GetMsgWindowDialog() != nullptr ||
        compiler->GetMessagesAnnounced())
        return true;
    // Marked before the window is tried, so that when it cannot be shown, further error commands
    // stop at the check above instead of trying again.
    compiler->SetMessagesAnnounced();
    (void)compiler_ShowMessageWindow(compiler);
    return true;
}
