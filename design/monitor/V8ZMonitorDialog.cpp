// The server administration window: page switching, the refresh cycle
// that copies the data model's changes into the page's variables and list
// columns, the graphs, and the window's life with its page dialogs. The
// actions and the list search are in V8ZMonitorDialogActions.cpp.
#include "design/monitor/detail/V8ZMonitorDialog.h"

#include <algorithm>
#include <cstring>

#include "design/monitor/V8ZMonitor.h"
#include "design/monitor/detail/V8ZServerDataController.h"
#include "design/monitor/detail/VObjectController.h"
#include "design/monitor/detail/VObjectController_Process.h"
#include "design/monitor/detail/VValueController.h"
#include "forms/objects/framed/VFormObject_MonitorGraph.h"
#include "forms/records/VFormRecords.h"
#include "opening/V8ZDatabase_application.h"
#include "opening/V8ZHostDatabase.h"
#include "opening/chain/V8ZOpeningHost.h"
#include "opening/dialogs/V8ZDialogDatabase.h"
#include "opening/folders/V8ZSettingsWriter.h"
#include "prefs/V8ZSettingsServerKeys.h"
#include "platform/core/VJSONValue.h"
#include "platform/core/VTime.h"
#include "platform/gui/VTickClock.h"
#include "platform/ipc/VTask.h"
#include "toolbox/tasks/VPreferences.h"
#include "values/VLocalizedStrings.h"

namespace ovak {

// The constructor sets this even for a user without authorisation. The destructor clears it only
// when it still names the same object, so an old window that goes late does not wipe out a newer
// one.
V8ZMonitorDialog* V8ZMonitorDialog::sInstance = nullptr;

// An element read back from a page's array may be a Boolean or a number, so true and a number
// other than 0 count as set. A string, null and false count as not set.
bool monitor_IsSetElement(const VJSONValue& inValue)
{
    return inValue.IsTrue() || (inValue.IsNumber() && inValue.GetNumber() != 0);
}

namespace {

// The map compares addresses, not texts, so the argument must be a literal or another string that
// lives as long as the program: a reused buffer would bring back the name it held before. Each
// thread has its own map and needs no lock, and the returned reference stays valid because map
// nodes do not move.
const VString& MD_Name(const char* inText)
{
    // The window's vocabulary is looked up often: one string per literal.
    thread_local std::map<const char*, VString> sNames;
    auto found = sNames.find(inText);
    if (found == sNames.end())
        found = sNames.emplace(inText, VString(inText)).first;
    return found->second;
}

// The page's form name.
VString MD_FormName(int32_t inPage)
{
    if (inPage < 1 || inPage > 10)
        return VString();
    // Page 3 gives "Server_Window_3" and page 10 "Server_Window_10R". A number outside 1 to 10 has
    // already left with an empty name, which CreateDialogForIndex answers with no dialog.
    std::string name = "Server_Window_" + std::to_string(inPage);
    if (inPage == 10)
        name += "R";
    return VString(name.c_str());
}

// Takes the larger minus the smaller, so the order of the arguments does not matter. When the
// counter has wrapped, as with 5 and 4294967290, the result is large (4294967285), which makes a
// refresh due instead of holding it back.
uint32_t MD_TickDistance(uint32_t inA, uint32_t inB) { return inA >= inB ? inA - inB : inB - inA; }

uint32_t MD_NowMs() { return uint32_t(VTaskMgr::GetMilliseconds()); }

// The local date (as a date value) and the seconds of the day of a time.
void MD_SplitTime(const VTime& inTime, VJSONValue& outDate, int32_t& outSeconds)
{
    int32_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, ms = 0;
    inTime.GetLocalTime(year, month, day, hour, minute, second, ms);
    // The date is built from the day alone, without the hour, because the time goes out
    // separately. 13:05:09 local time gives 13 * 3600 + 5 * 60 + 9 = 47109 seconds; the
    // milliseconds are dropped.
    VTime date;
    date.FromLocalTime(year, month, day);
    outDate = VJSONValue(date);
    outSeconds = hour * 3600 + minute * 60 + second;
}

// The row (from 1) of an ID in a list's IDs through the list's index,
// which is rebuilt when it no longer matches them (a form's method may sort
// the rows); -1 when the ID is not there.
int32_t MD_RowOfID(const VJSONArray* inIDs, std::unordered_map<int32_t, int32_t>& ioIndex, int32_t inID)
{
    // An ID element as a number (a Boolean as 0 or 1, anything else 0).
    auto idAt = [inIDs](size_t inAt) {
        const VJSONValue* v = inIDs->GetAtPtr(inAt);
        return v == nullptr ? 0 : v->IsBool() ? int32_t(v->GetBool()) : v->IsNumber() ? int32_t(v->GetNumber()) : 0;
    };
    if (inIDs == nullptr)
        return -1;
    const size_t count = inIDs->GetCount();
    // A row from the index is taken only after a look at the array itself: it must lie within the
    // array and still hold the ID. Then no scan is needed.
    if (auto found = ioIndex.find(inID); found != ioIndex.end())
        if (found->second >= 1 && size_t(found->second) <= count && idAt(size_t(found->second) - 1) == inID)
            return found->second;
    // One pass rebuilds the whole index, so the next lookups in this list are quick again. With
    // the IDs 7, 9, 7 and a search for 7, row 1 is returned and stays in the index, since emplace
    // leaves an existing entry alone. An ID that is not in the list costs this pass at each call.
    ioIndex.clear();
    int32_t row = -1;
    for (size_t i = 0; i < count; ++i) {
        const int32_t id = idAt(i);
        ioIndex.emplace(id, int32_t(i) + 1);   // the first row of an ID wins
        if (id == inID && row < 0)
            row = int32_t(i) + 1;
    }
    return row;
}

// A dirty variable name the form can hold (31 characters at most).
bool MD_IsSettableName(const VString& inName) { return !inName.IsEmpty() && inName.GetLength() <= 31; }

}   // namespace

// ---------------------------------------------------------------- life

V8ZMonitorDialog::V8ZMonitorDialog(V8ZMonitor* inMonitor) : fMonitor(inMonitor)
{
    // The window holds its own reference to the monitor. Whoever gives it back also sets the
    // pointer to null, so that it is not released twice.
    if (fMonitor != nullptr)
        fMonitor->Retain();
    // A user without authorisation gets neither the task nor the signals here, and Show opens
    // nothing for a window whose task is not the current one.
    if (fMonitor != nullptr && fMonitor->IsCurrentUserAuthorized()) {
        fWindowTask = VTask::GetCurrent();
        fMonitor->GetSignal_WillDeInit().Connect(this, &V8ZMonitorDialog::_V8ZMonitorWillDeinit);
        fMonitor->GetSignal_WantsToOpenLogFile().Connect(this, &V8ZMonitorDialog::_V8ZMonitor_WantsToOpenLogFile);
        fProcessSelectionSignal.Connect(this, &V8ZMonitorDialog::_ProcessGridViewSelectionChanged_Message);
    }
    sInstance = this;
}

V8ZMonitorDialog::~V8ZMonitorDialog()
{
    if (fMonitor != nullptr) {
        fMonitor->GetSignal_WillDeInit().Disconnect(this);
        fMonitor->GetSignal_WantsToOpenLogFile().Disconnect(this);
        fMonitor->Release();
        fMonitor = nullptr;
    }
    fProcessSelectionSignal.Disconnect(this);
    _ReleaseGraphObjects();
    // Reached with a page dialog only when the window is deleted directly: DoDialogWillClose and
    // DoDialogDestroyed clear the pointer before they delete this object. The delegate is detached
    // first, or the dialog's closing events would call into a window that is being destroyed.
    if (fPageDialog != nullptr) {
        fPageDialog->DetachDelegate();
        V8ZDialog::CloseAndRelease(fPageDialog, false);
    }
    if (sInstance == this)
        sInstance = nullptr;
}

bool V8ZMonitorDialog::_IsWindowTask() const { return fWindowTask != nullptr && VTask::GetCurrent() == fWindowTask; }

bool V8ZMonitorDialog::_IsRemoteContext() const
{
    V8ZDatabase_application* app = fMonitor != nullptr ? fMonitor->Get8ZDatabaseApplication() : nullptr;
    return app != nullptr && app->IsRemote();
}

// Shows the page dialog that is open, or opens the window at the overview page. A call from
// another task gets false and opens nothing.
bool V8ZMonitorDialog::Show(bool /*inBringToFront*/)
{
    if (!_IsWindowTask())
        return false;
    if (fPageDialog != nullptr)
        (void)fPageDialog->Show();
    else
        _RunMainWindow();
    return true;
}

void V8ZMonitorDialog::_RunMainWindow()
{
    if (fMonitor != nullptr)
        fMonitor->AddRequester(VUUID());
    GoToDialogNumber(kMonitorDialog_Overview);
    SaveOpenCloseState(true);
}

void V8ZMonitorDialog::Close()
{
    if (fPageDialog == nullptr)
        return;
    // Cancelling ends the page dialog; its closing events tear the window down.
    V8ZDialog* dialog = fPageDialog;
    // The closing events come back into DoDialogWillClose, which releases the window's reference
    // to the dialog and deletes this object. The extra reference keeps the dialog alive until
    // Close has returned, and the local pointer is used because the members may be gone by then.
    dialog->Retain();
    dialog->Cancel();
    dialog->Close(false);
    dialog->Release();
}

// Remembers in the database's settings whether the window opens at startup. _RunMainWindow writes
// true and _TearDown writes false, except on quitting, so a window open at quit leaves true behind
// for the next start. A remote window leaves the settings alone.
void V8ZMonitorDialog::SaveOpenCloseState(bool inOpen)
{
    if (_IsRemoteContext() || fMonitor == nullptr)
        return;
    V8ZDatabase_application* app = fMonitor->Get8ZDatabaseApplication();
    if (app == nullptr || app->GetDatabaseSettings() == nullptr)
        return;
    // The writer flushes the changed layer when it goes.
    V8ZSettingsWriter writer(app);
    if (VPreferences* settings = writer.GetSettings())
        settings->SetValue(SettingsServer::Misc::open_admin_window_at_startup, inOpen);
}

// Gives back a new dialog with this window as its delegate, or null for a bad page number or
// without the dialogs' database. The caller owns the dialog and must close and release it.
V8ZDialog* V8ZMonitorDialog::CreateDialogForIndex(int32_t inPage)
{
    const VString form = MD_FormName(inPage);
    if (form.IsEmpty() || gDatabase_dial8z == nullptr)
        return nullptr;
    return V8ZDialog::Create(gDatabase_dial8z, form, this, nullptr);
}

void V8ZMonitorDialog::_SetContextVariables()
{
    const bool remote = _IsRemoteContext();
    // The variables belong to one page dialog and are lost with it, so they are set again for each
    // new one, before it is shown.
    fPageDialog->SetBool(MD_Name("Moni_Inited"), false, false);
    fPageDialog->SetBool(MD_Name("Moni_C_Context_Remote"), remote, false);
    fPageDialog->SetBool(MD_Name("Moni_C_Context_Local"), !remote, false);
    // The lists show only the rows that the search leaves visible.
    static const char* const kLists[][2] = {{"Moni_Users_LB", "_Moni_US_User_Hidden"},
                                            {"Moni_Process_LB", "_Moni_PS_Process_Hidden"},
                                            {"Moni_Console_LB", "_Moni_CO_Console_Hidden"}};
    // A list that the page's form does not hold is passed over. The attribute takes the name of
    // the array, not its contents, so it is set once per dialog and not at each search.
    for (const auto& list : kLists)
        if (fPageDialog->HasObject(MD_Name(list[0])))
            fPageDialog->SetObjectAttribute(MD_Name(list[0]), false, MD_Name("hiddenRows"),
                                            VJSONValue(MD_Name(list[1])));
}

// Opens the first page dialog or replaces it by another page's, then moves the monitor's data
// requests to the new page. With the page already on screen the dialog stays, and just the process
// count and the special objects are set up afresh.
void V8ZMonitorDialog::GoToDialogNumber(int32_t inPage)
{
    if (inPage < 1 || inPage > 10)
        return;
    const int32_t previous = fCurrentPage;
    const bool changed = inPage != fCurrentPage;
    if (fPageDialog == nullptr) {
        fPageDialog = CreateDialogForIndex(inPage);
        fRowIndex.clear();
        if (fPageDialog == nullptr)
            return;
        _SetContextVariables();
        _MakeGraphObjects();
        _InitSpecialFormObjectsForActiveDialog();
        (void)fPageDialog->Show(V8ZDialog::kWindow_Plain, 77);
        fCurrentPage = inPage;
        fFormPage = fPageDialog->GetPage();
        fUIReady = true;
    } else if (changed) {
        // Until the new page is on screen, refreshes that are not forced turn back at this flag
        // and write nothing into a half-made page.
        fUIReady = false;
        // Closing the old dialog sends the same events as closing the window. While this counter
        // is above 0, DoDialogWillClose and DoDialogDestroyed ignore them, so a page switch is not
        // taken for the end of the window. It must go up before the old dialog can close and down
        // afterwards.
        ++fSwitching;
        V8ZDialog* old = fPageDialog;
        fPageDialog = nullptr;
        // The old page's graph objects go before the new ones are made, because both use the same
        // lists.
        _ReleaseGraphObjects();
        V8ZDialog* next = CreateDialogForIndex(inPage);
        if (next != nullptr) {
            // This choice lives in the page's own variables, so it is carried over by hand while
            // both dialogs exist.
            next->SetLong(MD_Name("Moni_R_SetDisplay"), old->GetLong(MD_Name("Moni_R_SetDisplay")));
            fPageDialog = next;
            fRowIndex.clear();
            _SetContextVariables();
            _MakeGraphObjects();
            _InitSpecialFormObjectsForActiveDialog();
            (void)next->ShowInWindowOf(old, V8ZDialog::kWindow_Plain, 77);
            fCurrentPage = inPage;
            fFormPage = next->GetPage();
            fUIReady = true;
            // The new page starts from the whole data model: its arrays are new.
            fDataVersion = 0;
        }
        // The old page tells this window nothing more, even when its last
        // reference goes later (an action of its own may still hold it).
        old->DetachDelegate();
        V8ZDialog::CloseAndRelease(old, true);
        --fSwitching;
    }
    // With 0 here the next refresh sees a difference and writes a count other than 0 into the new
    // page's variable.
    fShownProcessCount = 0;
    if (changed && fMonitor != nullptr) {
        // The requests for the users' and the processes' data follow the page: the one left gives
        // its family back, and the new one asks for its own. Going from users to processes does
        // both; going from users to the overview just gives one back.
        if (previous == kMonitorDialog_Processes)
            fMonitor->RemoveDataFamilyRequester(VUUID(), kMonitorFamily_Processes);
        if (previous == kMonitorDialog_Users)
            fMonitor->RemoveDataFamilyRequester(VUUID(), kMonitorFamily_Users);
        if (fCurrentPage == kMonitorDialog_Users || fCurrentPage == kMonitorDialog_Processes) {
            fMonitor->AddDataFamilyRequester(VUUID(), fCurrentPage == kMonitorDialog_Users ? kMonitorFamily_Users
                                                                                           : kMonitorFamily_Processes);
            fMonitor->ForceValuesUpdate(_IsWindowTask() ? false : true);
            if (_IsWindowTask()) {
                _UpdateUIIfNeeded(true);
                _SearchStringForDialogIndex(fCurrentPage, true);
            } else {
                // The window's task refreshes at its next idle step; the run
                // token is given up meanwhile so that it can run.
                fLastIdleRefresh = 0;
                // fLastIdleRefresh serves as the signal: it was set to 0 above, and Idle stores a
                // value other than 0 after its refresh. The wait gives up after about 10 seconds,
                // so a window task that does not run cannot hold this caller for ever.
                const int64_t deadline = VTaskMgr::GetMilliseconds() + 10000;
                while (fLastIdleRefresh == 0 && VTaskMgr::GetMilliseconds() < deadline) {
                    StReleaseRunToken release;
                    VTask::Sleep(100);
                }
            }
        }
    }
    if (fPageDialog != nullptr)
        _PrepareSpecialObjects();
}

void V8ZMonitorDialog::_MakeGraphObjects()
{
    // The graph objects of the page: plug-in areas of the graph's kind, one
    // record each, loaded at once so that their documents exist.
    static const char* const kGraphNames[] = {"Moni_MainGraph", "Moni_MultiGraph"};
    for (const char* name : kGraphNames) {
        const VString graphName(name);
        if (!fPageDialog->HasObject(graphName) ||
            !fPageDialog->GetObjectType(graphName, false).EqualToString(VString("plugin"), true))
            continue;
        obj** record = newpcplugin();
        if (record == nullptr)
            continue;
        (*record)->type = kObjType_PluginArea24;
        (*record)->name = graphName;
        VJSONValue width, height;
        const int16_t w = fPageDialog->GetObjectAttribute(graphName, false, VString("width"), width) && width.IsNumber()
                              ? int16_t(width.GetNumber())
                              : 600;
        const int16_t h =
            fPageDialog->GetObjectAttribute(graphName, false, VString("height"), height) && height.IsNumber()
                ? int16_t(height.GetNumber())
                : 200;
        (*record)->bounds = Rect{0, 0, h, w};
        reinterpret_cast<pcplugin*>(*record)->areaKind = VString("!mogr");
        fGraphRecords.push_back(record);
        auto graph = std::make_unique<VFormObject_MonitorGraph>(nullptr, record, 0);
        graph->FormLoaded(false);
        fGraphObjects.push_back(std::move(graph));
    }
}

// The order matters: first the plain pointers to the graphs are dropped, then the graph objects
// are destroyed, and last the records that these objects were built on. The graphs of the window
// itself are just forgotten, since this class does not own them.
void V8ZMonitorDialog::_ReleaseGraphObjects()
{
    fMainGraph = nullptr;
    fMultiGraph = nullptr;
    fWindowGraphs.clear();
    fGraphObjects.clear();
    for (obj** record : fGraphRecords)
        DisposeObjHandle(record);
    fGraphRecords.clear();
}

void V8ZMonitorDialog::_InitSpecialFormObjectsForActiveDialog()
{
    // The style is set before PageOpened, so the graph opens with it: 1 for the main graph, 2 for
    // the multi graph.
    for (auto& graph : fGraphObjects) {
        if (graph->GetName().EqualToString(MD_Name("Moni_MainGraph"), true))
            graph->SetStyle(1);
        else if (graph->GetName().EqualToString(MD_Name("Moni_MultiGraph"), true))
            graph->SetStyle(2);
        graph->PageOpened(0);
    }
}

void V8ZMonitorDialog::_PrepareSpecialObjects()
{
    fMainGraph = nullptr;
    fMultiGraph = nullptr;
    auto find = [this](const char* inName) -> VFormObject_MonitorGraph* {
        // A graph reported by the window through DoWindowObjectOpened is preferred to one made in
        // _MakeGraphObjects.
        for (VFormObject_MonitorGraph* graph : fWindowGraphs)
            if (graph->GetName().EqualToString(VString(inName), true))
                return graph;
        for (auto& graph : fGraphObjects)
            if (graph->GetName().EqualToString(VString(inName), true))
                return graph.get();
        return nullptr;
    };
    V8ZServerDataController* model = fMonitor != nullptr ? fMonitor->GetDataController() : nullptr;
    switch (fCurrentPage) {
        case kMonitorDialog_Overview:
            fMainGraph = find("Moni_MainGraph");
            if (model != nullptr)
                model->ForceValueUpdate(fGraphType);
            fMainGraphNeedsStyle = true;
            break;
        case kMonitorDialog_Users:
        case kMonitorDialog_Processes:
        case kMonitorDialog_Console: {
            // The list shows the rows whose hidden element is false; the
            // hidden array must exist as an array for it.
            static const char* const kHidden[] = {"_Moni_US_User_Hidden", "_Moni_PS_Process_Hidden",
                                                  "_Moni_CO_Console_Hidden"};
            // The table follows the page numbers from 2 on: users, processes, console. A change of
            // these numbers would pick another list's array or read outside the table.
            const VString hidden(kHidden[fCurrentPage - 2]);
            if (fPageDialog->GetArraySize(hidden) < 0)
                fPageDialog->NewArray(hidden);
            fPageDialog->AskSynchronize();
            if (fCurrentPage == kMonitorDialog_Processes) {
                fMultiGraph = find("Moni_MultiGraph");
                // Runs _ProcessGridViewSelectionChanged_Message, connected in the constructor,
                // which gives the new graph its curves and labels from the current selection.
                fProcessSelectionSignal();
            }
            break;
        }
        default:
            break;
    }
}

void V8ZMonitorDialog::DoWindowObjectOpened(V8ZDialog* inDialog, const VString& inObjectName, VFormObject* inObject)
{
    auto* graph = dynamic_cast<VFormObject_MonitorGraph*>(inObject);
    if (graph == nullptr || inDialog != fPageDialog || graph->GetGraphDocument() == nullptr)
        return;
    // The window's page is already open: its document takes the style now.
    const int32_t style = inObjectName.EqualToString(MD_Name("Moni_MainGraph"), true)    ? 1
                          : inObjectName.EqualToString(MD_Name("Moni_MultiGraph"), true) ? 2
                                                                                         : 0;
    if (style == 0)
        return;
    graph->SetStyle(style);
    graph->GetGraphDocument()->SetStyle(style);
    if (std::find(fWindowGraphs.begin(), fWindowGraphs.end(), graph) == fWindowGraphs.end())
        fWindowGraphs.push_back(graph);
    // The graphs are found again, and fed from the whole history at the
    // next refresh.
    _PrepareSpecialObjects();
    fDataVersion = 0;
}

// ---------------------------------------------------------------- closing

void V8ZMonitorDialog::_V8ZMonitorWillDeinit()
{
    if (fPageDialog != nullptr)
        Close();
    if (fMonitor != nullptr) {
        fMonitor->GetSignal_WillDeInit().Disconnect(this);
        fMonitor->GetSignal_WantsToOpenLogFile().Disconnect(this);
        fMonitor->Release();
        fMonitor = nullptr;
    }
}

void V8ZMonitorDialog::_V8ZMonitor_WantsToOpenLogFile(VString inPath)
{
    if (!fUIReady || fPageDialog == nullptr)
        return;
    fPageDialog->SetBool(MD_Name("Moni_X_MNTCE_LogPath_U"), true, false);
    fPageDialog->SetString(MD_Name("Moni_C_MNTCE_LogPath"), inPath, false);
}

void V8ZMonitorDialog::DoDialogWillShow(V8ZDialog* inDialog)
{
    VString title;
    if (gDatabase_application != nullptr) {
        gDatabase_application->GetName(title, true);
        title += " - ";
    }
    title += gs("WinTitle_8ZServerAdministration", "Server Administration");
    inDialog->SetWindowTitle(title);
}

void V8ZMonitorDialog::DoDialogWillClose(V8ZDialog* inDialog)
{
    if (fSwitching > 0 || inDialog != fPageDialog)
        return;
    fUIReady = false;
    fDataVersion = 0;
    _ReleaseGraphObjects();
    V8ZDialog* dialog = fPageDialog;
    // The member is cleared before _TearDown, so the destructor does not close the same dialog
    // again. After _TearDown this object no longer exists, which is why the release goes through
    // the local pointer.
    fPageDialog = nullptr;
    fCurrentPage = 0;
    fFormPage = -1;
    // The window's reference goes once the dialog has finished closing.
    dialog->DetachDelegate();
    _TearDown();
    dialog->Release();
}

void V8ZMonitorDialog::DoDialogDestroyed(V8ZDialog* inDialog)
{
    // The page on screen is torn down when it closes; a page dialog that
    // goes without closing takes the window with it.
    if (fSwitching > 0 || inDialog == nullptr || inDialog != fPageDialog)
        return;
    // The dialog is already being destroyed, so its pointer is just forgotten, with no release as
    // in DoDialogWillClose.
    fPageDialog = nullptr;
    _ReleaseGraphObjects();
    _TearDown();
}

// Takes the window off the monitor and deletes it. Nothing of this object may be used after the
// call, so it must be a caller's last step with members.
void V8ZMonitorDialog::_TearDown()
{
    if (fMonitor != nullptr) {
        // Both families are given back without a look at the page, because DoDialogWillClose has
        // already set the page number to 0.
        fMonitor->RemoveDataFamilyRequester(VUUID(), kMonitorFamily_Users);
        fMonitor->RemoveDataFamilyRequester(VUUID(), kMonitorFamily_Processes);
        fMonitor->RemoveRequester(VUUID());
        if (fMonitor->Get8ZDatabaseApplication() != nullptr) {
            if (_IsRemoteContext()) {
                fMonitor->Pause();
            } else {
                VTask* current = VTask::GetCurrent();
                if (!opening_IsQuitting() && (current == nullptr || !current->IsDying()))
                    SaveOpenCloseState(false);
            }
        }
    }
    fConnectedToMonitorEnd = false;
    delete this;
}

// ---------------------------------------------------------------- refresh

void V8ZMonitorDialog::Idle()
{
    if (!fConnectedToMonitorEnd && fWindowTask != nullptr && fMonitor != nullptr)
        fConnectedToMonitorEnd = true;   // the constructor connected the monitor's end signal
    if (_IsWindowTask()) {
        const uint32_t now = VTickClock::GetTicks();
        if (!fRefreshedOnce || MD_TickDistance(now, fLastIdleRefresh) > 60) {
            _UpdateUIIfNeeded(false);
            // 0 is reserved for GoToDialogNumber, which waits for this value to change, so a clock
            // at exactly 0 is stored as 1.
            fLastIdleRefresh = now == 0 ? 1 : now;
            fRefreshedOnce = true;
        }
    }
    // Without a page the version goes back to 0, so that the next page takes in the whole model
    // and not just the latest changes.
    if (fPageDialog == nullptr)
        fDataVersion = 0;
}

void V8ZMonitorDialog::_ClearIsNewFlags()
{
    static const char* const kIsNew[] = {"_Moni_US_User_IsNew", "_Moni_PS_Process_IsNew", "_Moni_CO_Console_IsNew"};
    for (const char* name : kIsNew) {
        const VString array(name);
        // An array that the page does not have gives a size below 1 and is passed over. Only
        // elements that are true are written, so the others are not touched.
        const int32_t size = fPageDialog->GetArraySize(array);
        for (int32_t i = 1; i <= size; ++i) {
            VJSONValue value;
            if (fPageDialog->GetArrayElement(array, i, value) && value.IsTrue())
                fPageDialog->SetArrayElement(array, i, VJSONValue::Bool(false));
        }
    }
}

// Runs one cycle from the data model to the page: it drops the deleted rows, appends the new ones,
// writes the changed values, then searches the list on screen again and asks the page to
// synchronize. Without force it does nothing until a page is ready.
void V8ZMonitorDialog::_UpdateUIIfNeeded(bool inForce)
{
    if (!inForce && !fUIReady)
        return;
    V8ZServerDataController* model = fMonitor != nullptr ? fMonitor->GetDataController() : nullptr;
    if (fPageDialog == nullptr || model == nullptr)
        return;
    const bool wasReady = fUIReady;
    // The helper methods below return at once while the flag is false, so a forced cycle raises it
    // and puts it back at the end.
    fUIReady = true;
    const uint32_t now = MD_NowMs();
    int32_t interval = fMonitor->GetLocalUpdateInterval();
    if (interval <= 0)
        interval = 1000;
    // A remote window refreshed within the last 900000 ms (15 minutes) uses 1000 ms in place of
    // the monitor's own interval.
    if (_IsRemoteContext() && MD_TickDistance(now, fLastRefreshTime) <= 900000)
        interval = 1000;
    bool countRewritten = false;
    // The interval limits just the process stamp and the process count. The model's changes
    // further down are taken in at each call that gets this far.
    if (inForce || !fRefreshedOnce || MD_TickDistance(now, fLastRefreshTime) >= uint32_t(interval)) {
        fLastRefreshTime = now;
        auto* processes = dynamic_cast<VObjectsArrayController_Processes*>(model->GetProcessesArray());
        if (processes != nullptr) {
            const int32_t stamp = int32_t(processes->GetServerLastVTaskManagerStamp());
            // The stamp is recorded on the processes page alone, so a change that came while
            // another page was shown is still noticed on return to it.
            if (fCurrentPage == kMonitorDialog_Processes && stamp != fProcessesStamp) {
                fProcessesStamp = stamp;
                fProcessesStampChanged = true;
            }
            if (processes->GetProcessCount() != fShownProcessCount) {
                fShownProcessCount = processes->GetProcessCount();
                fPageDialog->SetLong(MD_Name("Moni_C_countOfTasks"), fShownProcessCount);
                countRewritten = true;
            }
        }
    }
    // The marks of the last cycle go before new rows get theirs, which makes a mark last from one
    // cycle to the next.
    _ClearIsNewFlags();
    // Both queries below start from the version of the last cycle, so the rows and the values they
    // report cover the same span.
    const int64_t since = fDataVersion;
    std::map<int32_t, int64_t> added, deleted;
    model->GetAddedAndDeletedObjectsWithNoIntersectionSince(since, added, deleted);
    std::vector<VValueController*> changed;
    // The values come back retained and are handed to ReleaseUpdatedVVCsAndTheirVOCs once they
    // have been written, which balances this call.
    fDataVersion = model->RetainUpdatedVVCsAndTheirVOCsSince(since, changed);
    // The model may clean up to the version this cycle started from, not up to the new one.
    model->SetCanCleanUntilVersion(since);
    // Deletions come first because they move rows up. New rows come before the changed values,
    // since a value whose ID is not yet in the list would be skipped.
    _UpdateDeletedObjects(deleted);
    bool usersChanged = false, processesChanged = false, consoleChanged = false;
    _UpdateAddedObjects(added, usersChanged, processesChanged, consoleChanged, false);
    if (!changed.empty()) {
        bool u = false, p = false, c = false;
        _UpdateUIValues(changed, &u, &p, &c, false, false);
        usersChanged |= u;
        processesChanged |= p;
        consoleChanged |= c;
    }
    V8ZServerDataController::ReleaseUpdatedVVCsAndTheirVOCs(changed);
    const bool stampChanged = fProcessesStampChanged;
    fProcessesStampChanged = false;
    if (!added.empty() || !deleted.empty() || !changed.empty() || stampChanged) {
        // The search decides which rows are hidden, so it runs again when the list on screen has
        // changed. The lists of other pages are left alone.
        if (usersChanged && fCurrentPage == kMonitorDialog_Users)
            _SearchStringForDialogIndex(kMonitorDialog_Users, true);
        if ((processesChanged || stampChanged) && fCurrentPage == kMonitorDialog_Processes) {
            _SearchStringForDialogIndex(kMonitorDialog_Processes, true);
            if (!fSelectedProcessIDs.empty()) {
                // The rows of the graphed processes are selected again where they now are.
                const VString list("_Moni_Process_LB"), ids("_Moni_PS_Process_ID"), hidden("_Moni_PS_Process_Hidden");
                const int32_t size = fPageDialog->GetArraySize(ids);
                for (int32_t i = 1; i <= size; ++i) {
                    VJSONValue id, hide;
                    const bool known = fPageDialog->GetArrayElement(ids, i, id) && id.IsNumber();
                    const bool isHidden = fPageDialog->GetArrayElement(hidden, i, hide) && monitor_IsSetElement(hide);
                    // A hidden row is not selected, even when its process is among those graphed.
                    const bool select = known && !isHidden &&
                                        std::find(fSelectedProcessIDs.begin(), fSelectedProcessIDs.end(),
                                                  int32_t(id.GetNumber())) != fSelectedProcessIDs.end();
                    fPageDialog->SetArrayElement(list, i, VJSONValue::Bool(select));
                }
            }
        }
        if (consoleChanged && fCurrentPage == kMonitorDialog_Console)
            _SearchStringForDialogIndex(kMonitorDialog_Console, true);
        fPageDialog->AskSynchronize();
        fPageDialog->AskOutsideCall();
    } else if (countRewritten) {
        fPageDialog->AskSynchronize();
        fPageDialog->AskOutsideCall();
    }
    // A forced cycle leaves the window as ready as it found it.
    if (inForce && fPageDialog != nullptr)
        fUIReady = wasReady;
}

int32_t V8ZMonitorDialog::_GetIndexForID(const VString& inArray, int32_t inID) const
{
    return _GetIndexForID(inArray, inID, &fRowIndex[inArray]);
}

int32_t V8ZMonitorDialog::_GetIndexForID(const VString& inArray, int32_t inID,
                                         std::unordered_map<int32_t, int32_t>* ioIndex) const
{
    if (inArray.IsEmpty() || fPageDialog == nullptr)
        return -1;
    // The rows of each ID array are indexed once; a form's method may sort
    // the arrays, so a cached row is checked and the index rebuilt when it
    // no longer holds the ID.
    auto& index = *ioIndex;
    VJSONValue value;
    if (auto found = index.find(inID); found != index.end())
        if (fPageDialog->GetArrayElement(inArray, found->second, value) && value.IsNumber() &&
            int32_t(value.GetNumber()) == inID)
            return found->second;
    index.clear();
    int32_t row = -1;
    const int32_t size = fPageDialog->GetArraySize(inArray);
    for (int32_t i = 1; i <= size; ++i) {
        // Elements that are not numbers are passed over here and get no entry, whereas MD_RowOfID
        // counts them as ID 0.
        if (!fPageDialog->GetArrayElement(inArray, i, value) || !value.IsNumber())
            continue;
        const int32_t id = int32_t(value.GetNumber());
        index.emplace(id, i);   // the first row of an ID wins
        if (id == inID && row < 0)
            row = i;
    }
    return row;
}

// A size below 0 means that the page has no such array. An existing one is kept with its elements.
void V8ZMonitorDialog::_EnsureArray(const VString& inName)
{
    if (!inName.IsEmpty() && fPageDialog->GetArraySize(inName) < 0)
        fPageDialog->NewArray(inName);
}

// Gives the place of a row among the selected rows, or 0 when it is not selected. With the
// elements true, false, true, row 3 gives 2 and row 2 gives 0. A row outside the array gives 0
// too.
int32_t V8ZMonitorDialog::_GetSelectedLineIndex(const VString& inArray, int32_t inRow) const
{
    if (fPageDialog == nullptr || inRow <= 0 || fPageDialog->GetArraySize(inArray) < inRow)
        return 0;
    int32_t rank = 0;
    for (int32_t i = 1; i <= inRow; ++i) {
        VJSONValue value;
        const bool selected = fPageDialog->GetArrayElement(inArray, i, value) && monitor_IsSetElement(value);
        if (selected)
            ++rank;
        if (i == inRow)
            return selected ? rank : 0;
    }
    return 0;
}

void V8ZMonitorDialog::_UpdateDeletedObjects(const std::map<int32_t, int64_t>& inDeleted)
{
    V8ZServerDataController* model = fMonitor != nullptr ? fMonitor->GetDataController() : nullptr;
    if (!fUIReady || fPageDialog == nullptr || model == nullptr)
        return;
    for (const auto& [id, version] : inDeleted) {
        // The first name must be that of the ID array, since the row is looked up in it; the row
        // found there then holds for the other columns.
        const std::vector<VString> names = model->GetDeletedVariableNamesWithID(id);
        if (names.empty())
            continue;
        const int32_t row = _GetIndexForID(names.front(), id);
        if (row < 0)
            continue;
        // Deleting row 2 moves row 3 to row 2 and so on, so the whole index of this list is
        // dropped and not just the one entry.
        fRowIndex.erase(names.front());
        for (const VString& name : names)
            if (fPageDialog->GetArraySize(name) >= row)
                fPageDialog->DeleteArrayElements(name, row, 1);
        // The list's own columns go with the row.
        static const char* const kListArrays[][3] = {
            {"_Moni_US_User_ID", "_Moni_US_User_Hidden", "_Moni_US_User_IsNew"},
            {"_Moni_PS_Process_ID", "_Moni_PS_Process_Hidden", "_Moni_PS_Process_IsNew"},
            {"_Moni_CO_Console_ID", "_Moni_CO_Console_Hidden", "_Moni_CO_Console_IsNew"},
        };
        static const char* const kSelections[] = {"_Moni_Users_LB", "_Moni_Process_LB", "_Moni_Console_LB"};
        // The ID array's name tells which list the row belongs to; that list's hidden, new and
        // selection columns lose the same row, or a mark would slip to the next row.
        for (size_t l = 0; l < std::size(kListArrays); ++l) {
            if (!names.front().EqualToString(VString(kListArrays[l][0]), true))
                continue;
            for (const VString& extra :
                 {VString(kListArrays[l][1]), VString(kListArrays[l][2]), VString(kSelections[l])})
                if (fPageDialog->GetArraySize(extra) >= row)
                    fPageDialog->DeleteArrayElements(extra, row, 1);
        }
    }
}

void V8ZMonitorDialog::_SetDirtyVariable(VValueController* inValue)
{
    if (!inValue->NeedsIsDirty8ZVariable())
        return;
    const VString& name = inValue->GetDirtyVariableName();
    if (MD_IsSettableName(name))
        fPageDialog->SetBool(name, true, false);
}

// Writes one value into its column, at a given row or as a new last element. A date and time takes
// two columns, which must both be written so that they keep the same length.
void V8ZMonitorDialog::_WriteRowValue(VValueController* inValue, int32_t inRow, bool inAppend)
{
    const int32_t at = inAppend ? -1 : inRow;   // an index outside the array appends
    if (inAppend) {
        // A column the page's form does not declare is made with its first row.
        if (inValue->GetValueType() == kValueType_DateAndTime) {
            _EnsureArray(inValue->GetDateVariableName());
            _EnsureArray(inValue->GetTimeVariableName());
        } else {
            _EnsureArray(inValue->GetVariableName());
        }
    }
    switch (inValue->GetValueType()) {
        case kValueType_String: {
            VString text;
            inValue->GetFormattedString(text);
            fPageDialog->SetArrayElement(inValue->GetVariableName(), at, VJSONValue(text));
            break;
        }
        case kValueType_Real:
            fPageDialog->SetArrayElement(inValue->GetVariableName(), at, VJSONValue(inValue->GetReal()));
            break;
        case kValueType_Long:
            fPageDialog->SetArrayElement(inValue->GetVariableName(), at, VJSONValue(double(inValue->GetLong())));
            break;
        case kValueType_Picture:
            // The dialog's arrays hold no pictures: the column keeps its row
            // so that every column stays aligned with the IDs.
            fPageDialog->SetArrayElement(inValue->GetVariableName(), at, VJSONValue(JSON_null));
            break;
        case kValueType_Time: {
            VTime time;
            inValue->GetTime(time);
            // Whole seconds: a stamp of 90500 ms is written as 90.
            fPageDialog->SetArrayElement(inValue->GetVariableName(), at, VJSONValue(double(time.GetStamp() / 1000)));
            break;
        }
        case kValueType_DateAndTime: {
            VTime time;
            inValue->GetTime(time);
            VJSONValue date;
            int32_t seconds = 0;
            MD_SplitTime(time, date, seconds);
            fPageDialog->SetArrayElement(inValue->GetDateVariableName(), at, date);
            fPageDialog->SetArrayElement(inValue->GetTimeVariableName(), at, VJSONValue(double(seconds)));
            break;
        }
        default:
            break;
    }
}

void V8ZMonitorDialog::_UpdateAddedObjects(const std::map<int32_t, int64_t>& inAdded, bool& outUsersAdded,
                                           bool& outProcessesAdded, bool& outConsoleAdded, bool inResearch)
{
    V8ZServerDataController* model = fMonitor != nullptr ? fMonitor->GetDataController() : nullptr;
    if (!fUIReady || fPageDialog == nullptr || model == nullptr)
        return;
    for (const auto& [id, version] : inAdded) {
        VRefPtr<VObjectController> row = AdoptRef(model->RetainObjectWithID(id));
        VObjectsArrayController* array = row ? row->GetParentArrayController() : nullptr;
        if (array == nullptr)
            continue;
        const VString& idArray = row->GetIDVariableName();
        _EnsureArray(idArray);
        fRowIndex.erase(idArray);
        // The ID goes in first; the size of its array is then the number of the new row, which the
        // other columns must match.
        fPageDialog->SetArrayElement(idArray, -1, VJSONValue(double(id)));
        const int32_t n = fPageDialog->GetArraySize(idArray);
        const char* isNew = nullptr;
        const char* hidden = nullptr;
        if (array == model->GetUsersArray()) {
            isNew = "_Moni_US_User_IsNew", hidden = "_Moni_US_User_Hidden", outUsersAdded = true;
        } else if (array == model->GetProcessesArray()) {
            isNew = "_Moni_PS_Process_IsNew", hidden = "_Moni_PS_Process_Hidden", outProcessesAdded = true;
        } else if (array == model->GetConsoleArray()) {
            isNew = "_Moni_CO_Console_IsNew", hidden = "_Moni_CO_Console_Hidden", outConsoleAdded = true;
        }
        if (isNew != nullptr) {
            // New for one cycle, hidden until the list's search runs again.
            const VString isNewName(isNew), hiddenName(hidden);
            _EnsureArray(isNewName);
            _EnsureArray(hiddenName);
            // With 5 IDs and 4 marks the mark is appended; with 5 marks already there, the fifth
            // is overwritten. Both ways the mark stands in the row of its ID.
            fPageDialog->SetArrayElement(isNewName, fPageDialog->GetArraySize(isNewName) < n ? -1 : n,
                                         VJSONValue::Bool(true));
            fPageDialog->SetArrayElement(hiddenName, fPageDialog->GetArraySize(hiddenName) < n ? -1 : n,
                                         VJSONValue::Bool(true));
        }
        std::vector<VValueController*> values;
        row->GetAllValueControllers(values, false);
        for (VValueController* value : values) {
            _WriteRowValue(value, n, true);
            _SetDirtyVariable(value);
        }
        // A new row may be out of order, so the sort variable is set beside the update variable;
        // _UpdateUIValues sets the update variable alone.
        const VString update = array->GetGlobalUpdateVariableName(), sort = array->GetSortIsNeededVariableName();
        if (!update.IsEmpty())
            fPageDialog->SetBool(update, true, false);
        if (!sort.IsEmpty())
            fPageDialog->SetBool(sort, true, false);
    }
    if (inResearch) {
        if (outUsersAdded)
            _SearchStringForDialogIndex(kMonitorDialog_Users, true);
        if (outProcessesAdded)
            _SearchStringForDialogIndex(kMonitorDialog_Processes, true);
        if (outConsoleAdded)
            _SearchStringForDialogIndex(kMonitorDialog_Console, true);
    }
}

// Replaces a curve's points by the value's whole history, so no cycle depends on the points of the
// one before. The curve ID is the process ID in the multi graph and 0 in the main graph.
void V8ZMonitorDialog::_FeedGraph(VFormObject_MonitorGraph* inGraph, VValueController* inValue, int32_t inDuration,
                                  int32_t inCurveID)
{
    VMonitorGraphDocument* doc = inGraph != nullptr ? inGraph->GetGraphDocument() : nullptr;
    if (doc == nullptr)
        return;
    VHistoryQueue history;
    inValue->CopyValuesHistory(history);
    std::vector<VMonitorGraphDocument::Point> points;
    points.reserve(history.size());
    for (const VHistoryPoint& p : history)
        points.push_back({p.first, double(p.second)});
    VString unit;
    inValue->GetHistoryUnity(unit);
    doc->SetCurveValues(points, unit, inDuration, inCurveID, inValue->GetHistoryMinimumLimit(),
                        inValue->GetHistoryMaximumLimit());
    // A graph of a window draws its new points only when told: nothing of
    // the window's own events changed it.
    if (std::find(fWindowGraphs.begin(), fWindowGraphs.end(), inGraph) != fWindowGraphs.end())
        inGraph->Inval(false, true);
}

void V8ZMonitorDialog::_UpdateMainGraphProperties()
{
    if (fMainGraph != nullptr && fMainGraph->GetGraphDocument() != nullptr)
        fMainGraph->GetGraphDocument()->SetDisplayMode(3);
    fMainGraphNeedsStyle = false;
}

// Writes changed values to the page: a value with a parent row goes into that row of its list's
// columns, one without into a variable of its own. The three results tell which lists were
// touched; on an early return they are left as they were, so the caller sets them beforehand.
void V8ZMonitorDialog::_UpdateUIValues(const std::vector<VValueController*>& inValues, bool* outUsersChanged,
                                       bool* outProcessesChanged, bool* outConsoleChanged, bool inResearch,
                                       bool inSynchronize)
{
    V8ZServerDataController* model = fMonitor != nullptr ? fMonitor->GetDataController() : nullptr;
    if (!fUIReady || fPageDialog == nullptr)
        return;
    bool users = false, processes = false, console = false;
    std::vector<VObjectsArrayController*> touched;
    // These hold for this call alone; consecutive values of one row or list share them, and a
    // change of row or list renews them.
    VObjectController* lastRow = nullptr;
    int32_t lastIndex = -1;
    VObjectsArrayController* lastList = nullptr;
    std::unordered_map<int32_t, int32_t>* lastListIndex = nullptr;
    VJSONValue lastIDs;                     // the list's ID array, held for the cycle
    std::vector<VJSONArray*> lastColumns;   // the list's column arrays, by position in a row
    constexpr size_t kAhead = 8;            // values fetched ahead of their turn
    for (size_t at = 0; at < inValues.size(); ++at) {
        VValueController* value = inValues[at];
        // The values lie apart in memory: the next ones and their rows are
        // fetched while this one is written.
        if (at + kAhead < inValues.size() && inValues[at + kAhead] != nullptr)
            __builtin_prefetch(inValues[at + kAhead]);
        if (value == nullptr)
            continue;
        if (VObjectController* row = value->GetParentObjectController()) {
            // The values of one row come together: its row is found once.
            if (row != lastRow) {
                lastRow = row;
                // Rows of one list share their ID array: its index is found
                // by the list, not by hashing the array's name each time.
                VObjectsArrayController* list = row->GetParentArrayController();
                if (list != lastList) {
                    // The list's ID array is taken once for the cycle and each
                    // row checked against its element in place: the IDs are
                    // neither copied nor read again from the page.
                    lastList = list;
                    // The columns are kept by position, which means another column in another
                    // list.
                    lastColumns.clear();
                    lastListIndex = &fRowIndex[row->GetIDVariableName()];
                    // Without an ID array on this page, the empty value leads to row -1, and the
                    // list's values are passed over.
                    if (!fPageDialog->GetValue(row->GetIDVariableName(), lastIDs) || !lastIDs.IsArray())
                        lastIDs = VJSONValue();
                }
                lastIndex = MD_RowOfID(lastIDs.IsArray() ? lastIDs.GetArray() : nullptr, *lastListIndex, row->GetID());
            }
            const int32_t index = lastIndex;
            if (index < 0)
                continue;
            // A one-array column is written through its array, found once
            // per column of the list in the cycle.
            const int32_t type = value->GetValueType();
            // Stays null for pictures and for a date and time, which need the special handling of
            // _WriteRowValue.
            VJSONArray* column = nullptr;
            if (type == kValueType_String || type == kValueType_Real || type == kValueType_Long ||
                type == kValueType_Time) {
                const auto& siblings = row->GetValues();
                // The position stands for the column, which holds as long as the rows of one list
                // keep their values in the same order.
                const size_t position = size_t(std::find(siblings.begin(), siblings.end(), value) - siblings.begin());
                if (position < siblings.size()) {
                    if (lastColumns.size() <= position)
                        lastColumns.resize(position + 1, nullptr);
                    if (lastColumns[position] == nullptr)
                        lastColumns[position] = fPageDialog->GetArrayForWriting(value->GetVariableName());
                    column = lastColumns[position];
                }
            }
            // A column shorter than the row goes through _WriteRowValue, where a row outside the
            // array appends.
            if (column != nullptr && size_t(index) <= column->GetCount()) {
                VJSONValue cell;
                if (type == kValueType_String) {
                    VString text;
                    value->GetFormattedString(text);
                    cell = VJSONValue(text);
                } else if (type == kValueType_Real) {
                    cell = VJSONValue(value->GetReal());
                } else if (type == kValueType_Long) {
                    cell = VJSONValue(double(value->GetLong()));
                } else {
                    VTime time;
                    value->GetTime(time);
                    cell = VJSONValue(double(time.GetStamp() / 1000));
                }
                (void)column->SetAt(size_t(index) - 1, cell);   // inside the array: always set
            } else {
                _WriteRowValue(value, index, false);
            }
            // The page is tested first: most cycles show no multi graph, and
            // asking the value its kind costs a call on an object out of cache.
            if (fCurrentPage == kMonitorDialog_Processes && fMultiGraph != nullptr &&
                value->GetControllerType() == 27 && type == kValueType_Real &&
                _GetSelectedLineIndex(VString("_Moni_Process_LB"), index) > 0)
                _FeedGraph(fMultiGraph, value, 0, row->GetID());
            _SetDirtyVariable(value);
            VObjectsArrayController* array = row->GetParentArrayController();
            if (array != nullptr) {
                // Each list's update variable is set once, after the values.
                if (std::find(touched.begin(), touched.end(), array) == touched.end())
                    touched.push_back(array);
                if (model != nullptr) {
                    users |= array == model->GetUsersArray();
                    processes |= array == model->GetProcessesArray();
                    console |= array == model->GetConsoleArray();
                }
            }
            continue;
        }
        const VString& name = value->GetVariableName();
        if (name.IsEmpty())
            continue;
        switch (value->GetValueType()) {
            case kValueType_String: {
                VString text;
                value->GetFormattedString(text);
                fPageDialog->SetString(name, text, false);
                break;
            }
            case kValueType_Real:
                fPageDialog->SetReal(name, value->GetReal(), false);
                break;
            case kValueType_Long:
                fPageDialog->SetLong(name, value->GetLong());
                break;
            case kValueType_Time: {
                VTime time;
                value->GetTime(time);
                fPageDialog->SetLong(name, int32_t(time.GetStamp() / 1000));
                break;
            }
            case kValueType_DateAndTime: {
                VTime time;
                value->GetTime(time);
                VJSONValue date;
                int32_t seconds = 0;
                MD_SplitTime(time, date, seconds);
                fPageDialog->SetValue(value->GetDateVariableName(), date);
                fPageDialog->SetLong(value->GetTimeVariableName(), seconds);
                break;
            }
            case kValueType_LongList: {
                // Elements 1 to n are overwritten or appended; later ones stay.
                std::vector<int32_t> list;
                value->GetLongList(list);
                if (fPageDialog->GetArraySize(name) < 0)
                    fPageDialog->NewArray(name);
                // With 9, 9, 9 on the page and the list 4, 5, the result is 4, 5, 9. The size is
                // asked again for each element because an append changes it.
                for (size_t i = 0; i < list.size(); ++i) {
                    const int32_t at = int32_t(i) + 1;
                    fPageDialog->SetArrayElement(name, at <= fPageDialog->GetArraySize(name) ? at : -1,
                                                 VJSONValue(double(list[i])));
                }
                break;
            }
            case kValueType_RealList: {
                // The array takes exactly the list's length.
                std::vector<double> list;
                value->GetRealList(list);
                fPageDialog->SetNumberArray(name, list);
                break;
            }
            default:
                break;   // pictures are not shown outside the lists
        }
        // The main graph shows one kind of value at a time, so just the value of the chosen type
        // feeds it, with its own history duration.
        if (fCurrentPage == kMonitorDialog_Overview && fMainGraph != nullptr && fGraphType >= 0 &&
            value->GetControllerType() == fGraphType) {
            if (fMainGraphNeedsStyle)
                _UpdateMainGraphProperties();
            _FeedGraph(fMainGraph, value, int32_t(value->GetHistoryDuration()), 0);
        }
        _SetDirtyVariable(value);
    }
    for (VObjectsArrayController* array : touched) {
        const VString update = array->GetGlobalUpdateVariableName();
        if (!update.IsEmpty())
            fPageDialog->SetBool(update, true, false);
    }
    if (outUsersChanged != nullptr)
        *outUsersChanged = users;
    if (outProcessesChanged != nullptr)
        *outProcessesChanged = processes;
    if (outConsoleChanged != nullptr)
        *outConsoleChanged = console;
    if (inResearch) {
        if (users)
            _SearchStringForDialogIndex(kMonitorDialog_Users, true);
        if (processes)
            _SearchStringForDialogIndex(kMonitorDialog_Processes, true);
        if (console)
            _SearchStringForDialogIndex(kMonitorDialog_Console, true);
    }
    if (inSynchronize)
        fPageDialog->AskSynchronize();
}

// ---------------------------------------------------------------- graphs

void V8ZMonitorDialog::_ProcessGridViewSelectionChanged_Message()
{
    if (fCurrentPage != kMonitorDialog_Processes || fMultiGraph == nullptr || fPageDialog == nullptr)
        return;
    VMonitorGraphDocument* doc = fMultiGraph->GetGraphDocument();
    // The IDs are kept because rows can move: the refresh cycle uses them to select the same
    // processes again.
    fSelectedProcessIDs = _GetSelectedLinesIDsVector(VString("_Moni_Process_LB"), VString("_Moni_PS_Process_ID"),
                                                     VString("_Moni_PS_Process_Hidden"));
    if (doc != nullptr)
        doc->SetCurvesToShow(fSelectedProcessIDs);
    V8ZServerDataController* model = fMonitor != nullptr ? fMonitor->GetDataController() : nullptr;
    for (int32_t id : fSelectedProcessIDs) {
        VRefPtr<VObjectController> row = AdoptRef(model != nullptr ? model->RetainObjectWithID(id) : nullptr);
        auto* process = dynamic_cast<VObjectController_Process*>(row.Get());
        if (process == nullptr || doc == nullptr)
            continue;
        VString label = gs("MONI_PROCESS_Type", "Type ");
        const VValueController_ProcessProxy* type = process->Column(22);
        label += VString(std::to_string(type != nullptr ? type->GetLong() : 0).c_str());
        for (int32_t column : {25, 28}) {
            const VValueController_ProcessProxy* text = process->Column(column);
            VString shown;
            if (text != nullptr)
                text->GetFormattedString(shown);
            // A text of a single dash is left out like an empty one. With type 3 and the texts
            // "Main" and "-", the label is "Type 3 - Main".
            if (!shown.IsEmpty() && !shown.EqualToString(VString("-"), true)) {
                label += " - ";
                label += shown;
            }
        }
        doc->SetCurveLabel(id, label);
    }
    _UpdateUIIfNeeded(false);
}

void V8ZMonitorDialog::SetCurrentGraphTimeLength(int32_t inSeconds)
{
    if (fCurrentPage != kMonitorDialog_Overview || fGraphType == -1 || fMainGraph == nullptr || fMonitor == nullptr)
        return;
    // The length comes in seconds and leaves in milliseconds: -1 is passed on as it is, another
    // length below 60 becomes 60000, and 3600 becomes 3600000.
    const int32_t duration = inSeconds == -1 ? -1 : inSeconds < 60 ? 60000 : inSeconds * 1000;
    const VRect rect = fMainGraph->GetViewRect();
    const int32_t width = int32_t(rect.width);
    // The interval aims at one value per unit of the graph's width: 3600000 over a width of 600
    // gives 6000. 300000 over 600 would give 500 and is raised to 1000, which is also used for a
    // graph without width.
    int32_t interval = width > 0 && duration > 0 ? duration / width : 0;
    if (interval < 1000)
        interval = 1000;
    fMonitor->SetUpdateIntervalAndHistoryDuration(fGraphType, duration, interval);
}

}   // namespace ovak
