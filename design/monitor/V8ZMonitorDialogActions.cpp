// The administration window's actions and list search: the dispatcher of
// the "Moni_UIAction_" names its forms raise, the confirmation of the
// actions that stop the service, the alert of a refused request, the
// private commands its forms call like project methods, and the search
// that hides the rows of a list that match none of the words typed.
#include "design/monitor/detail/V8ZMonitorDialog.h"

#include <algorithm>
#include <string>

#include "clientserver/VShutdownDialogDelegate.h"
#include "design/monitor/detail/I8ZMonitorDelegate.h"
#include "design/monitor/V8ZMonitor.h"
#include "design/monitor/detail/V8ZServerDataController.h"
#include "design/monitor/detail/VObjectController.h"
#include "design/monitor/detail/VObjectController_Process.h"
#include "maintenance/VBackupDatabase.h"
#include "maintenance/VBackupPref.h"
#include "opening/dialogs/V8ZDatabase_dial8z.h"
#include "opening/dialogs/V8ZDialogDatabase.h"
#include "opening/dialogs/VStandardDialogs.h"
#include "platform/core/VJSONValue.h"
#include "platform/core/VValueBag.h"
#include "platform/gui/VAlert.h"
#include "values/VLocalizedStrings.h"
#include "values/calling/VCommandParams.h"

namespace ovak {

namespace {

// The monitor action of each action name, in the order the dispatcher
// tests them (0: the name is handled by the window itself).
struct MonitorActionName {
    const char* fName;
    int32_t fCode;
    bool fConfirmed;   // asks the server quit dialog first
};
// The codes steer the branches of _DialogTriggerAction_Message: below 30 they go straight to the
// monitor, except 9 and 11, which pass through the quit dialog; 30 and 31 act on the selected
// users, 32 to 35 on the selected processes. A new entry must take a code from the range whose
// handling it needs. No entry may use 0, which means "not in this table".
constexpr MonitorActionName kMonitorActionNames[] = {
    {"S8Z_Publish", 1, false},    {"SQL_StartStop", 6, false},     {"HTTP_StartStop", 2, false},
    {"WEB_StartStop", 3, false},  {"SOAP_StartStop", 4, false},    {"HTTP_ClearCache", 5, false},
    {"VerifyRecords", 7, false},  {"VerifyApplication", 8, false}, {"GetVerifyLog", 23, false},
    {"CompactRecords", 9, true},  {"GetCompactLog", 25, false},    {"RequestLog", 26, false},
    {"GetRequestLog", 27, false}, {"RestartServer", 11, true},     {"BackupRecords", 10, false},
    {"UsersMessage", 30, false},  {"UsersDeconnect", 31, false},   {"ProcessKill", 32, false},
    {"ProcessPause", 33, false},  {"ProcessRun", 34, false},       {"ProcessDebug", 35, false},
};

const VString kActionPrefix("Moni_UIAction_");
const VString kToolbarPrefix("Toolbar_");
const VString kSearchFieldSuffix("_SearchValue");

bool MA_Is(const VString& inName, const char* inText) { return inName.EqualToString(VString(inText), false); }
bool MA_Begins(const VString& inName, const char* inText) { return inName.BeginsWith(VString(inText), false); }

// The search field of a list page, empty for the other pages.
VString MA_SearchField(int32_t inPage)
{
    // An empty name tells the callers that the page has no list to search; they test for it before
    // they touch the page's fields.
    switch (inPage) {
        case kMonitorDialog_Users:
            return VString("Moni_Users_SearchValue");
        case kMonitorDialog_Processes:
            return VString("Moni_Process_SearchValue");
        case kMonitorDialog_Console:
            return VString("Moni_Console_SearchValue");
        default:
            return VString();
    }
}

// An element that can't be read counts as false, so a row missing from a selection array is
// unselected and a row missing from a hidden array is visible.
bool MA_ArrayBool(const V8ZDialog* inDialog, const VString& inArray, int32_t inRow)
{
    VJSONValue value;
    return inDialog->GetArrayElement(inArray, inRow, value) && monitor_IsSetElement(value);
}

// ------------------------------------------------ private commands

V8ZMonitor* MA_ExistingMonitor() { return V8ZMonitor::Exists(false) ? V8ZMonitor::Get() : nullptr; }

// The private commands are plain functions that look up the window or the monitor at each call.
// When the pointer they find is null, they do nothing or return their default value.
void Patch_ProcessTableSelectionChanged(runtime8zLink* /*ioLink*/)
{
    if (V8ZMonitorDialog* window = V8ZMonitorDialog::sInstance)
        window->GetSignal_ProcessSelection()();
}

// Selector 1 reads the local interval and 2 the remote one. Any other selector, or no existing
// monitor, returns -1, so a form can tell "unknown" from a real interval.
void Patch_ProcessGetUpdateIntervall(runtime8zLink* ioLink)
{
    const int32_t selector = GetLongParam(ioLink, 1);
    V8ZMonitor* monitor = MA_ExistingMonitor();
    int32_t result = -1;
    if (monitor != nullptr && selector == 1)
        result = monitor->GetLocalUpdateInterval();
    else if (monitor != nullptr && selector == 2)
        result = monitor->GetRemoteUpdateInterval();
    returnLong(ioLink, result);
}

// Uses the same selectors as the getter, 1 for local and 2 for remote; any other value changes
// neither interval. The monitor is looked up but not created by this call.
void Patch_ProcessSetUpdateIntervall(runtime8zLink* ioLink)
{
    const int32_t selector = GetLongParam(ioLink, 1);
    const int32_t interval = GetLongParam(ioLink, 2);
    V8ZMonitor* monitor = MA_ExistingMonitor();
    if (monitor == nullptr)
        return;
    if (selector == 1)
        monitor->SetLocalUpdateInterval(interval);
    else if (selector == 2)
        monitor->SetRemoteUpdateInterval(interval);
}

void Patch_ProcessSetCleanupFrequency(runtime8zLink* ioLink)
{
    (void)GetLongParam(ioLink, 1);   // read as the forms pass it, not used
    const int32_t frequency = GetLongParam(ioLink, 2);
    if (V8ZMonitor* monitor = MA_ExistingMonitor())
        monitor->SetLocalCleanupFrequency(frequency);
}

void Patch_ProcessSetGraphTimeLength(runtime8zLink* ioLink)
{
    const int32_t seconds = GetLongParam(ioLink, 1);
    // Both the window and its current page must exist; without a page the requested length is
    // dropped, not kept for later.
    if (V8ZMonitorDialog* window = V8ZMonitorDialog::sInstance; window != nullptr && window->GetPageDialog() != nullptr)
        window->SetCurrentGraphTimeLength(seconds);
}

void Patch_ProcessGetCurrentBackupUsed(runtime8zLink* ioLink)
{
    // -1 unless the window, its monitor and the monitor's database all exist.
    int32_t kind = -1;
    V8ZMonitorDialog* window = V8ZMonitorDialog::sInstance;
    V8ZMonitor* monitor = window != nullptr ? window->GetMonitor() : nullptr;
    // The result also stays -1 when the host's backup state or its preferences can't be obtained,
    // so each pointer is tested before the next is derived from it.
    if (monitor != nullptr && monitor->Get8ZDatabaseApplication() != nullptr)
        if (VBackupDatabaseState* state = xBackupGetHostState())
            if (VBackupPref* pref = GetBackupPref(*state))
                kind = int32_t(pref->GetKind());
    returnLong(ioLink, kind);
}

}   // namespace

// ---------------------------------------------------------------- delegate

void V8ZMonitorDialog::DoUserAction(V8ZDialog* inDialog, VFormObject* /*inObject*/, const VString& inActionName)
{
    // Names with the action prefix are cut down to the bare action: "Moni_UIAction_SQL_StartStop"
    // has 27 characters, 14 of them prefix, so the 13 characters from position 15 are taken and
    // give "SQL_StartStop". The return keeps such names away from the search field tests below.
    if (inActionName.BeginsWith(kActionPrefix, false)) {
        VString action;
        inActionName.GetSubString(kActionPrefix.GetLength() + 1, inActionName.GetLength() - kActionPrefix.GetLength(),
                                  action);
        _DialogTriggerAction_Message(action);
        return;
    }
    // Of the remaining names, only those of a search field are of interest; all others are ignored
    // here.
    if (!inActionName.EndsWith(kSearchFieldSuffix, false) || inDialog == nullptr)
        return;
    VString text;
    (void)inDialog->GetString(inActionName, text);
    // The text comes from the dialog that raised the event, while the search filters the window's
    // current page. It isn't forced, so an event that leaves the text unchanged costs nothing.
    if (inActionName.BeginsWith(VString("Moni_Users"), false))
        SearchStringInDialog(text, kMonitorDialog_Users, false);
    else if (inActionName.BeginsWith(VString("Moni_Process"), false))
        SearchStringInDialog(text, kMonitorDialog_Processes, false);
    else if (inActionName.BeginsWith(VString("Moni_Console"), false))
        SearchStringInDialog(text, kMonitorDialog_Console, false);
}

// ---------------------------------------------------------------- actions

int32_t V8ZMonitorDialog::_GetActionTypeForActionName(const VString& inName)
{
    // The first match wins. The result 0 is not an error: the dispatcher goes on to compare the
    // name itself for the actions it handles without a code from the table.
    for (const MonitorActionName& entry : kMonitorActionNames)
        if (MA_Is(inName, entry.fName))
            return entry.fCode;
    return 0;
}

// The branches exclude each other, and the first that fits handles the name. Each leaves its
// outcome in the shared error variable, which starts as VE_OK and is shown once at the end. Work
// that needs a selection or an answer from the user ends silently when there is none.
void V8ZMonitorDialog::_DialogTriggerAction_Message(VString inName)
{
    VError error = VE_OK;
    VValueBag bag;
    const int32_t source = V8ZMonitor::kOwnSourceID;
    const int32_t code = _GetActionTypeForActionName(inName);
    // Captures by reference, so whatever a branch has put in the bag before the call is sent as
    // the action's parameters. Without a monitor nothing is triggered, and the error stays VE_OK,
    // so no alert follows.
    auto trigger = [&](int32_t inCode) {
        if (fMonitor != nullptr)
            error = fMonitor->TriggerAction(inCode, source, bag, nullptr);
    };
    if (inName.BeginsWith(kToolbarPrefix, false)) {
        VString rest;
        inName.GetSubString(kToolbarPrefix.GetLength() + 1, inName.GetLength() - kToolbarPrefix.GetLength(), rest);
        const std::string digits = rest.ToStdString();
        // The limit of four digits keeps std::stoi from throwing on overflow, and the digit test
        // keeps it from throwing on text. "Toolbar_3" goes to page 3; "Toolbar_" and "Toolbar_3a"
        // do nothing.
        const bool numeric = !digits.empty() && digits.size() <= 4 &&
                             std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
        if (numeric)
            GoToDialogNumber(std::stoi(digits));
    } else if (code != 0 && code < 30 && code != 9 && code != 11) {
        // These actions need neither a selection nor a question, so they go out with an empty bag.
        trigger(code);
    } else if (code == 9 || code == 11) {
        // Asked before the quit dialog opens, so the user doesn't choose how to stop the service
        // for an action the monitor refuses. The refusal lands in the shared error and reaches the
        // alert at the end of the method.
        if (fMonitor != nullptr && !fMonitor->CanTriggerAction(code, &error)) {
            // The monitor's reason is the alert.
        } else if (fMonitor != nullptr) {
            // The dialog gets the address of this string, so it must stay in scope until the
            // dialog has been closed and released below.
            const VString message = gs(code == 9 ? "MONI_MSG_Compact" : "MONI_MSG_Restart",
                                       code == 9 ? "The data file is being compacted." : "The database restarts.");
            // The action is not triggered in this branch: the dialog calls back
            // _ShutdownDialogValidated with the user's choices, and that method triggers the
            // action and reports its error itself. The callback captures this window by pointer.
            V8ZDialog* quit =
                VShutdownDialogDelegate::Create(nullptr, 2, eShutdown_AfterDelay, &message,
                                                [this, code](VValueBag* inChoices, VDatabaseStartupParameters*) {
                                                    _ShutdownDialogValidated(code, inChoices);
                                                });
            if (quit != nullptr) {
                // The event loop runs only if the dialog could be shown, but the dialog is
                // released in both cases.
                if (quit->Show(V8ZDialog::kWindow_Modal, 0))
                    quit->RunEventLoop();
                V8ZDialog::CloseAndRelease(quit, false);
            }
        }
    } else if (MA_Is(inName, "SetDisplay")) {
        if (fPageDialog != nullptr) {
            const int32_t choice = fPageDialog->GetLong(VString("Moni_R_SetDisplay"));
            // The form's choices count from 1 and the table from 0, so choice 2 picks element 1.
            // The range test also covers a field that holds 0, which leaves the graph as it is.
            if (choice >= 1 && choice <= 5) {
                fGraphType = kMonitorGraphControllerTypes[choice - 1];
                // The model is asked for the new type's values first; then the graph is marked for
                // styling, so that the UI update that follows finds both the new type and the
                // mark.
                if (V8ZServerDataController* model = fMonitor != nullptr ? fMonitor->GetDataController() : nullptr)
                    model->ForceValueUpdate(fGraphType);
                fMainGraphNeedsStyle = true;
                _UpdateUIIfNeeded(false);
            }
        }
    } else if (MA_Begins(inName, "UserSearch") || MA_Begins(inName, "ProcessSearch") ||
               MA_Begins(inName, "ConsoleSearch")) {
        // A criterion changed: the list is filtered again even when the
        // search text is the one searched last (a search of the same text
        // is skipped otherwise, and the criterion would change nothing).
        _SearchStringForDialogIndex(MA_Begins(inName, "UserSearch")      ? kMonitorDialog_Users
                                    : MA_Begins(inName, "ProcessSearch") ? kMonitorDialog_Processes
                                                                         : kMonitorDialog_Console,
                                    true);
    } else if (MA_Is(inName, "SearchClear")) {
        // Clears the field of the current page and then searches for an empty text, which shows
        // the rows again except those that the page's criteria or the process itself keep hidden.
        // Pages without a list have no field and are left alone.
        const VString field = MA_SearchField(fCurrentPage);
        if (!field.IsEmpty() && fPageDialog != nullptr) {
            fPageDialog->SetString(field, VString(), false);
            SearchStringInDialog(VString(), fCurrentPage, false);
        }
    } else if (code == 30 || code == 31) {
        // Rows that no longer exist are sorted out before the question is asked, so the user isn't
        // asked to confirm an action that has no target left.
        const VString ids = _GetLiveSelectedIDs(VString("_Moni_Users_LB"), VString("_Moni_US_User_ID"),
                                                VString("_Moni_US_User_Hidden"), code);
        if (!ids.IsEmpty() && _ConfirmAction(code)) {
            bag.SetString(VValueBag::StKey("IDs"), ids);
            if (code == 30) {
                // The message is read back from the page, where _ConfirmAction stores the text it
                // asked for. If the form's own OK stood instead, the field holds what the form put
                // there. A true result of _ConfirmAction also means that fPageDialog isn't null.
                VString message;
                (void)fPageDialog->GetString(VString("Moni_R_Users_SendMessage"), message);
                bag.SetString(VValueBag::StKey("message"), message);
            }
            trigger(code);
        }
    } else if (MA_Is(inName, "UsersProcesses")) {
        const VString names = _CollectSessionNames(VString("_Moni_Users_LB"), VString("_Moni_US_User_SessionName"));
        // A non-empty result implies that fPageDialog exists, since _CollectSessionNames returns
        // an empty string without it; the direct uses below rely on that.
        if (!names.IsEmpty()) {
            fPageDialog->SetString(VString("Moni_Process_SearchValue"), names, false);
            fPageDialog->SetLong(VString("Moni_UIAction_ProcessSearch11"), 1);
            fPageDialog->SetLong(VString("Moni_UIAction_ProcessSearch12"), 1);
            fPageDialog->SetLong(VString("Moni_UIAction_ProcessSearch13"), 0);
            GoToDialogNumber(kMonitorDialog_Processes);
            // The page is tested and filled again after the change of page, because fPageDialog is
            // then whatever that change left in place. The three criteria must be set before the
            // search, which reads them: user and system processes are shown, spare ones are not.
            if (fPageDialog != nullptr) {
                fPageDialog->SetString(VString("Moni_Process_SearchValue"), names, false);
                fPageDialog->SetLong(VString("Moni_UIAction_ProcessSearch11"), 1);
                fPageDialog->SetLong(VString("Moni_UIAction_ProcessSearch12"), 1);
                fPageDialog->SetLong(VString("Moni_UIAction_ProcessSearch13"), 0);
                // Forced, because the criteria may have changed even if the same names were
                // searched last.
                SearchStringInDialog(names, kMonitorDialog_Processes, true);
            }
        }
    } else if (code >= 32 && code <= 35) {
        // Pausing and resuming need no confirmation; killing and debugging do.
        const VString ids = _GetLiveSelectedIDs(VString("_Moni_Process_LB"), VString("_Moni_PS_Process_ID"),
                                                VString("_Moni_PS_Process_Hidden"), code);
        // The order of the conditions matters: for 33 and 34 _ConfirmAction isn't called at all,
        // so a pending OK of the form isn't used up by them.
        if (!ids.IsEmpty() && (code == 33 || code == 34 || _ConfirmAction(code))) {
            bag.SetString(VValueBag::StKey("IDs"), ids);
            trigger(code);
        }
    } else if (MA_Is(inName, "ProcessUsers")) {
        // The counterpart of "UsersProcesses": the sessions of the selected processes become the
        // search text of the users' list. That list has no criteria, so only the text has to be
        // set.
        const VString names =
            _CollectSessionNames(VString("_Moni_Process_LB"), VString("_Moni_PS_Process_SessionName"));
        if (!names.IsEmpty()) {
            GoToDialogNumber(kMonitorDialog_Users);
            if (fPageDialog != nullptr) {
                fPageDialog->SetString(VString("Moni_Users_SearchValue"), names, false);
                SearchStringInDialog(names, kMonitorDialog_Users, true);
            }
        }
    } else if (MA_Is(inName, "ProcessMerge")) {
        V8ZServerDataController* model = fMonitor != nullptr ? fMonitor->GetDataController() : nullptr;
        auto* processes =
            model != nullptr ? dynamic_cast<VObjectsArrayController_Processes*>(model->GetProcessesArray()) : nullptr;
        if (fPageDialog != nullptr && processes != nullptr) {
            // The merge state follows the page's check box: any value but 0 merges. The search
            // text hasn't changed, so the filter that follows has to be forced to run again.
            processes->_DoMergeSiblings(fPageDialog->GetLong(VString("Moni_UIAction_ProcessMerge")) != 0);
            _SearchStringForDialogIndex(kMonitorDialog_Processes, true);
            // GetRetainedVVCList hands out retained values; they must be given back with
            // ReleaseVVCList once the UI has been updated, or they would leak.
            std::vector<VValueController*> values;
            processes->GetRetainedVVCList(values);
            _UpdateUIValues(values, nullptr, nullptr, nullptr, true, true);
            V8ZServerDataController::ReleaseVVCList(values);
        }
    }
    // Reached by every branch. It stays quiet when the error is VE_OK, which is also the case when
    // nothing was triggered.
    _DoTriggerActionErrorAlertIfNeeded(code, error);
}

// Returns the IDs of the selected rows that the data model still holds, each followed by a space.
// With 12, 15 and 20 selected and 15 gone, the result is "12 20 " and one alert is shown; the
// action then goes on for the two others. Without a model each selected row counts as gone.
VString V8ZMonitorDialog::_GetLiveSelectedIDs(const VString& inList, const VString& inIDs, const VString& inHidden,
                                              int32_t inAction)
{
    V8ZServerDataController* model = fMonitor != nullptr ? fMonitor->GetDataController() : nullptr;
    std::string live;
    bool ended = false;
    for (int32_t id : _GetSelectedLinesIDsVector(inList, inIDs, inHidden)) {
        // The list shows the rows of the last refresh: a row the data model
        // no longer holds is a session or a process that ended meanwhile.
        VRefPtr<VObjectController> row = AdoptRef(model != nullptr ? model->RetainObjectWithID(id) : nullptr);
        if (row)
            live += std::to_string(id) + " ";
        else
            ended = true;
    }
    // One alert is enough for any number of ended rows. The action only decides whether it speaks
    // of users or of processes.
    if (ended) {
        const bool users = inAction == 30 || inAction == 31;
        VAlert::OkAlert(
            gs("WinTitle_8ZServerAdministration", "Server Administration"),
            users ? gs("MONI_ERR_UserGone", "A selected user is no longer connected: nothing was done for it.")
                  : gs("MONI_ERR_ProcessEnded", "A selected process has ended: nothing was done for it."));
    }
    return VString(live.c_str());
}

// Called for the actions 30, 31, 32 and 35. A true result promises that the question was accepted
// and that fPageDialog still exists, so callers may use the page without a test of their own.
bool V8ZMonitorDialog::_ConfirmAction(int32_t inAction)
{
    if (fPageDialog == nullptr)
        return false;
    // A form's own method may have asked already: its OK stands, once.
    const VString ok("OK");
    if (fPageDialog->GetLong(ok) == 1) {
        // Reset at once, so that this OK can't confirm a later action as well.
        fPageDialog->SetLong(ok, 0);
        return true;
    }
    bool accepted = false;
    if (inAction == 30) {
        VString message;
        (void)fPageDialog->GetString(VString("Moni_R_Users_SendMessage"), message);
        // An empty message counts as a refusal, even if the user accepted the dialog.
        accepted =
            Ask(gs("MONI_MSG_SendMessage", "Message to send to the selected users:"), VString(), message, nullptr) &&
            !message.IsEmpty();
        // Stored in the page because the dispatcher takes the message from there, not from this
        // method. The page is tested again since the dialog has been open in between.
        if (accepted && fPageDialog != nullptr)
            fPageDialog->SetString(VString("Moni_R_Users_SendMessage"), message, false);
    } else {
        // The last alternative serves whatever is neither 31 nor 32, which for the present callers
        // means 35. Another confirmed action would need its own key and text, both here and in the
        // expression below.
        const char* key = inAction == 31   ? "MONI_MSG_DropUsers"
                          : inAction == 32 ? "MONI_MSG_AbortProcesses"
                                           : "MONI_MSG_DebugProcesses";
        const char* text = inAction == 31   ? "Drop the sessions of the selected users?"
                           : inAction == 32 ? "Abort the selected processes?"
                                            : "Debug the selected processes?";
        accepted = VAlert::YesNoAlert(gs(key, text));
    }
    // The page may have gone while the question was open.
    return accepted && fPageDialog != nullptr;
}

// Builds the search text for the other list: each session name is followed by ";", the separator
// at which _FillInvisibilityArray splits. Sessions S1 and S2 give "S1;S2;". A name may occur
// twice, which doesn't change the search, since one matching word is enough.
VString V8ZMonitorDialog::_CollectSessionNames(const VString& inList, const VString& inSessions) const
{
    VString names;
    if (fPageDialog == nullptr)
        return names;
    const int32_t rows = fPageDialog->GetArraySize(inList);
    // A negative size is treated as a missing array; either array missing gives an empty result,
    // which callers take as "nothing selected".
    if (rows <= 0 || fPageDialog->GetArraySize(inSessions) < 0)
        return names;
    for (int32_t i = 1; i <= rows; ++i) {
        VJSONValue session;
        if (!MA_ArrayBool(fPageDialog, inList, i) || !fPageDialog->GetArrayElement(inSessions, i, session) ||
            !session.IsString())
            continue;
        VString name;
        session.GetString(name);
        if (!name.IsEmpty()) {
            names += name;
            names += ";";
        }
    }
    return names;
}

// Runs as the quit dialog's callback. Missing or empty choices mean that nothing is triggered;
// otherwise the choices themselves are the action's parameters. The error is reported here,
// because the dispatcher's own error variable doesn't receive it.
void V8ZMonitorDialog::_ShutdownDialogValidated(int32_t inAction, VValueBag* inChoices)
{
    if (inChoices == nullptr || inChoices->IsEmpty() || fMonitor == nullptr)
        return;
    VError error = fMonitor->TriggerAction(inAction, V8ZMonitor::kOwnSourceID, *inChoices, nullptr);
    _DoTriggerActionErrorAlertIfNeeded(inAction, error);
}

VString V8ZMonitorDialog::GetActionErrorText(VError inError)
{
    if (inError == VE_OK)
        return VString();
    // The upper 32 bits of an error name the component and the lower 32 bits hold the number. The
    // numbers are only unique within a component, so the component is compared before the number
    // is looked up.
    const uint32_t component = uint32_t(uint64_t(inError) >> 32);
    const int32_t number = int32_t(uint32_t(uint64_t(inError)));
    if (component == kCOMPONENT_MONITOR) {
        switch (number) {
            case 2:
                return gs("MONI_ERR_VerifyRunning", "A verification is running.");
            case 3:
                return gs("MONI_ERR_CompactRunning", "A compaction is running.");
            case 4:
                return gs("MONI_ERR_BackupRunning", "A backup is running.");
            case 5:
                return gs("MONI_ERR_RestartRunning", "The database is restarting.");
            default:
                break;
        }
    }
    // General text for other components and for monitor numbers without a sentence of their own.
    // The two placeholders are filled separately, and the component's stays blank for 0 and for
    // the monitor itself.
    VString text = gs("MONI_ERR_MonitorError", "The server could not do it (error {errNum}{component}).");
    FormatLocalizedParameter(text, VString("errNum"), number);
    VString shownComponent;
    if (component != 0 && component != kCOMPONENT_MONITOR) {
        // The component is read as four characters, highest byte first: 0x41424344 becomes "
        // ABCD", so error 7 reads "error 7 ABCD". The leading space is needed because the
        // placeholders touch each other in the text, and the final 0 ends the string.
        char four[8] = {' ', char(component >> 24), char(component >> 16), char(component >> 8), char(component), 0};
        shownComponent = VString(four);
    }
    FormatLocalizedParameter(text, VString("component"), shownComponent);
    return text;
}

void V8ZMonitorDialog::_DoTriggerActionErrorAlertIfNeeded(int32_t /*inAction*/, VError inError)
{
    if (inError == VE_OK)
        return;
    VAlert::OkAlert(gs("WinTitle_8ZServerAdministration", "Server Administration"), GetActionErrorText(inError));
}

void V8ZMonitorDialog::DoDialogLoaded(V8ZDialog* inDialog)
{
    // The dialogs' own database is preferred, and the database of the loaded form is the fallback.
    // With neither there is nothing to register the commands with, and the method ends.
    V8ZDatabase* base = gDatabase_dial8z;
    if (base == nullptr) {
        const VDialogFormInfo* form = inDialog != nullptr ? inDialog->GetFormInfo() : nullptr;
        base = form != nullptr ? form->GetDatabase() : nullptr;
    }
    if (base == nullptr)
        return;
    // The names are those the forms call, so they must match the forms letter for letter, the
    // spelling INTERVALL included.
    base->RegisterProjectMethodPatch(VString("C_PROCESS_GV_SELECTION_CHANGED"), &Patch_ProcessTableSelectionChanged);
    base->RegisterProjectMethodPatch(VString("C_PROCESS_GET_UPDATE_INTERVALL"), &Patch_ProcessGetUpdateIntervall);
    base->RegisterProjectMethodPatch(VString("C_PROCESS_SET_UPDATE_INTERVALL"), &Patch_ProcessSetUpdateIntervall);
    base->RegisterProjectMethodPatch(VString("C_PROCESS_SET_LOCAL_CLEANUP_FREQUENCY"),
                                     &Patch_ProcessSetCleanupFrequency);
    base->RegisterProjectMethodPatch(VString("C_PROCESS_SET_GRAPH_TIMELENGTH"), &Patch_ProcessSetGraphTimeLength);
    base->RegisterProjectMethodPatch(VString("C_GET_CURRENT_BACKUP_KIND"), &Patch_ProcessGetCurrentBackupUsed);
}

// ---------------------------------------------------------------- search

void V8ZMonitorDialog::_SearchStringForDialogIndex(int32_t inPage, bool inForce)
{
    const VString field = MA_SearchField(inPage);
    if (field.IsEmpty() || fPageDialog == nullptr)
        return;
    VString text;
    (void)fPageDialog->GetString(field, text);
    SearchStringInDialog(text, inPage, inForce);
}

// Filters the list of the current page by writing its hidden array. The text is applied first and
// rewrites each row; the criteria of processes and console come second and only hide further rows.
// In the reverse order the text pass would undo the criteria.
void V8ZMonitorDialog::SearchStringInDialog(const VString& inText, int32_t inPage, bool inForce)
{
    if (fPageDialog == nullptr || inPage < kMonitorDialog_Users || inPage > kMonitorDialog_Console)
        return;
    // The same text on the same page is skipped unless forced. fHasSearched lets the very first
    // search through even if its text is empty and equals the initial value of fLastSearchText.
    if (!inForce && fHasSearched && inPage == fLastSearchPage && inText.EqualToString(fLastSearchText, false))
        return;
    fHasSearched = true;
    fLastSearchText = inText;
    fLastSearchPage = inPage;
    V8ZServerDataController* model = fMonitor != nullptr ? fMonitor->GetDataController() : nullptr;
    if (inPage == kMonitorDialog_Users) {
        _FillInvisibilityArray(
            VString("_Moni_US_User_Hidden"), inText,
            {VString("_Moni_US_User_MachineName"), VString("_Moni_US_User_Name"), VString("_Moni_US_User_SessionName")},
            inPage);
    } else if (inPage == kMonitorDialog_Processes) {
        const VString hidden("_Moni_PS_Process_Hidden"), ids("_Moni_PS_Process_ID");
        _FillInvisibilityArray(hidden, inText,
                               {VString("_Moni_PS_Process_Name"), VString("_Moni_PS_Process_SessionName")}, inPage);
        const int32_t rows = fPageDialog->GetArraySize(ids);
        if (rows > 0 && model != nullptr) {
            // The three check boxes stand for user, system and spare processes, in this order.
            const bool users = fPageDialog->GetLong(VString("Moni_UIAction_ProcessSearch11")) >= 1;
            const bool system = fPageDialog->GetLong(VString("Moni_UIAction_ProcessSearch12")) >= 1;
            const bool spare = fPageDialog->GetLong(VString("Moni_UIAction_ProcessSearch13")) >= 1;
            for (int32_t i = 1; i <= rows; ++i) {
                VJSONValue id;
                // Rows the text has already hidden need no further test. A row whose ID is missing
                // or 0 has no process to look up and keeps the state the text gave it.
                if (MA_ArrayBool(fPageDialog, hidden, i) || !fPageDialog->GetArrayElement(ids, i, id) ||
                    !id.IsNumber() || id.GetNumber() == 0)
                    continue;
                // The reference must be held for the whole turn, because the process and column
                // pointers below are taken from this object.
                VRefPtr<VObjectController> row = AdoptRef(model->RetainObjectWithID(int32_t(id.GetNumber())));
                auto* process = dynamic_cast<VObjectController_Process*>(row.Get());
                const VValueController_ProcessProxy* typeColumn = process != nullptr ? process->Column(22) : nullptr;
                if (typeColumn == nullptr)
                    continue;
                const int32_t type = typeColumn->GetLong();
                const bool isSpare = process->IsSpareProcess();
                const bool isUser = VValueController_ProcessProxy::IsUserProcessType(type);
                const bool isSystem = VValueController_ProcessProxy::Is8ZProcessType(type);
                if (!isSpare && !isUser && !isSystem)
                    continue;   // processes of no kind are never hidden by the criteria
                // A user process that is also spare shows if either of its boxes is ticked. A
                // spare system process follows the spare box alone: with system ticked and spare
                // not, all three terms are false and the row is hidden.
                const bool visible = (isUser && users) || (isSpare && spare) || (isSystem && !isSpare && system);
                if (!visible)
                    fPageDialog->SetArrayElement(hidden, i, VJSONValue::Bool(true));
            }
        }
    } else {
        const VString hidden("_Moni_CO_Console_Hidden"), sources("_Moni_CO_Console_Source_L");
        _FillInvisibilityArray(hidden, inText, {VString("_Moni_CO_Console_Message")}, inPage);
        const int32_t rows = fPageDialog->GetArraySize(sources);
        // Boxes 2 to 4 stand for the sources 1 to 3, and the first ticked one wins: with box 3
        // ticked, source becomes 2 and rows from 1 or 3 are hidden. With box 1 ticked, or with
        // none, the source isn't filtered.
        int32_t source = 0;
        for (int32_t s = 2; s <= 4 && source == 0; ++s)
            if (fPageDialog->GetLong(VString(("Moni_UIAction_ConsoleSearch" + std::to_string(s)).c_str())) > 0)
                source = s - 1;
        if (rows > 0 && fPageDialog->GetLong(VString("Moni_UIAction_ConsoleSearch1")) == 0 && source != 0) {
            for (int32_t i = 1; i <= rows; ++i) {
                VJSONValue from;
                if (fPageDialog->GetArrayElement(sources, i, from) && from.IsNumber() &&
                    int32_t(from.GetNumber()) != source)
                    fPageDialog->SetArrayElement(hidden, i, VJSONValue::Bool(true));
            }
        }
    }
    // Asked for once, after the last change to the hidden array, whichever page was filtered.
    fPageDialog->AskSynchronize();
}

// Writes one element of the hidden array for each row. If that array or one of the columns is
// missing, it returns before the first write, so the previous state stays whole.
void V8ZMonitorDialog::_FillInvisibilityArray(const VString& inHidden, const VString& inText,
                                              const std::vector<VString>& inColumns, int32_t inPage)
{
    if (fPageDialog == nullptr || fPageDialog->GetArraySize(inHidden) < 0)
        return;
    for (const VString& column : inColumns)
        if (fPageDialog->GetArraySize(column) < 0)
            return;
    // The rows are those of the list's first column.
    const int32_t rows = inColumns.empty() ? 0 : fPageDialog->GetArraySize(inColumns.front());
    // Rows count from 1, so the vector has one element more than there are rows and index 0 stays
    // unused.
    std::vector<bool> alwaysHidden(size_t(rows) + 1, false);
    V8ZServerDataController* model = fMonitor != nullptr ? fMonitor->GetDataController() : nullptr;
    if (inPage == kMonitorDialog_Processes && model != nullptr) {
        const VString ids("_Moni_PS_Process_ID");
        for (int32_t i = 1; i <= rows; ++i) {
            VJSONValue id;
            if (!fPageDialog->GetArrayElement(ids, i, id) || !id.IsNumber() || id.GetNumber() == 0)
                continue;
            VRefPtr<VObjectController> row = AdoptRef(model->RetainObjectWithID(int32_t(id.GetNumber())));
            // A process the model no longer holds isn't hidden on this ground; only the text
            // decides about its row.
            alwaysHidden[size_t(i)] = row && row->ShouldBeAlwaysHidden();
        }
    }
    std::vector<VString> words;
    (void)inText.GetSubStrings(VString(";"), words, false, true);
    // Empty words are dropped, so the trailing ";" of collected session names adds none, and a
    // text of only ";" counts as no search and shows the rows.
    std::erase_if(words, [](const VString& inWord) { return inWord.IsEmpty(); });
    for (int32_t i = 1; i <= rows; ++i) {
        bool visible = !alwaysHidden[size_t(i)];
        if (visible && !words.empty()) {
            visible = false;
            // One word found in one column is enough: for "web;sql" a row shows if any of its
            // columns contains either of them. Cells that aren't strings are passed over, so a row
            // without any text is hidden as soon as a word is searched.
            for (const VString& column : inColumns) {
                VJSONValue cell;
                VString text;
                if (!fPageDialog->GetArrayElement(column, i, cell) || !cell.IsString())
                    continue;
                cell.GetString(text);
                for (const VString& word : words)
                    if (text.Find(word, 1, false) > 0)
                        visible = true;
                if (visible)
                    break;
            }
        }
        // The hidden array may be shorter than the list, and -1 is then passed in place of an
        // index to add an element. The size is read again for each row because it grows with each
        // addition.
        fPageDialog->SetArrayElement(inHidden, i <= fPageDialog->GetArraySize(inHidden) ? i : -1,
                                     VJSONValue::Bool(!visible));
    }
}

// A row counts only if it is selected and not hidden, so an action never reaches a row that the
// search has taken out of sight. Rows without a numeric ID, or with ID 0, are left out.
std::vector<int32_t> V8ZMonitorDialog::_GetSelectedLinesIDsVector(const VString& inList, const VString& inIDs,
                                                                  const VString& inHidden) const
{
    std::vector<int32_t> ids;
    if (fPageDialog == nullptr)
        return ids;
    const int32_t rows = fPageDialog->GetArraySize(inList);
    for (int32_t i = 1; i <= rows; ++i) {
        VJSONValue id;
        if (!MA_ArrayBool(fPageDialog, inList, i) || MA_ArrayBool(fPageDialog, inHidden, i) ||
            !fPageDialog->GetArrayElement(inIDs, i, id) || !id.IsNumber() || id.GetNumber() == 0)
            continue;
        ids.push_back(int32_t(id.GetNumber()));
    }
    return ids;
}

// Gives the same format as _GetLiveSelectedIDs, such as "12 20 ", but doesn't ask the data model,
// so it may include rows that have ended since the last refresh and shows no alert.
VString V8ZMonitorDialog::_GetSelectedLinesIDInListBox(const VString& inList, const VString& inIDs,
                                                       const VString& inHidden) const
{
    std::string text;
    for (int32_t id : _GetSelectedLinesIDsVector(inList, inIDs, inHidden))
        text += std::to_string(id) + " ";
    return VString(text.c_str());
}

}   // namespace ovak
