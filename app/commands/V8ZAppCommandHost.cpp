// The application's answers to the command dispatch.
#include "app/commands/detail/V8ZAppCommandHost.h"
#include "app/dialogs/detail/V8ZExecMethodDialog.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "app/commands/detail/VStructureExportFiles.h"

#include "app/detail/V8ZApplication.h"
#include "app/commands/detail/V8ZAppMenus.h"
#include "design/debugger/VRuntimeExplorerDelegate.h"
#include "database/V8ZDatabase.h"
#include "database/V8ZDatabaseAccess.h"
#include "interpreter/processes/V8ZTaskManager.h"
#include "opening/windows/V8ZDesignWindows.h"
#include "opening/windows/V8ZWindows.h"
#include "platform/gui/VEvent.h"
#include "values/VLocalizedStrings.h"
#include "app/dialogs/detail/V8ZAboutDialog.h"
#include "app/dialogs/detail/V8ZDataFileDialogs.h"
#include "app/dialogs/detail/V8ZPreferencesDialog.h"
#include "app/startup/detail/V8ZCustomMenus.h"
#include "app/startup/detail/V8ZDesignProcess.h"
#include "app/startup/detail/V8ZStartupPaths.h"
#include "clientserver/VShutdownDialogDelegate.h"
#include "design/monitor/V8ZMonitorDialogTask.h"
#include "database/VFormList.h"
#include "forms/records/VFormInfo.h"
#include "formeditor/VFormEditorMgr_JSON.h"
#include "formeditor/VFormFileOpening.h"
#include "design/explorer/VExplorer.h"
#include "formeditor/objectlib/VObjectLibManager.h"
#include "formeditor/wizard/VFormWizard.h"
#include "database/VDB8ZTableProxy.h"
#include "interpreter/processes/V8ZTask.h"
#include "maintenance/VBackupDialogs.h"
#include "maintenance/centre/MSC_Verify.h"
#include "opening/V8ZDatabase_application.h"
#include "opening/V8ZHostDatabase.h"
#include "opening/VDatabaseStartupParameters.h"
#include "opening/events/V8ZApplicationEvents.h"
#include "platform/gui/VAlert.h"
#include "platform/gui/VFileDialog.h"
#include "platform/gui/VMenu.h"
#include "Sources/CoreRuntime/params/VWindowParams.h"
#include "web/VWebServer.h"
#include "web/VWebServerInfos.h"

namespace ovak {

int32_t V8ZAppCommandHost::CurrentProcess() const
{
    V8ZTaskConcrete* me = GetCurrent8ZTask();
    return me != nullptr ? me->GetNumber() : 0;
}

int32_t V8ZAppCommandHost::DesignProcess() const
{
    const int32_t design = structprocess.load();
    return design > 0 ? design : 0;
}

int32_t V8ZAppCommandHost::MakeDesignProcess() { return structure(false) ? DesignProcess() : 0; }

void V8ZAppCommandHost::CloseAllDesignWindows() { closeallwind(); }

bool V8ZAppCommandHost::Post(int32_t inProcess, const V8ZCommand& inCommand)
{
    return Post8ZCommand(inProcess, inCommand);
}

bool V8ZAppCommandHost::IsProcessOneInUserEnvironment() const
{
    return inusermode.load();
}

void V8ZAppCommandHost::SetLeaveUserMenu()
{
    finuse = true;
}

void V8ZAppCommandHost::QuitAsynchronously()
{
    fApplication.QuitAsynchronously(nullptr);
}

void V8ZAppCommandHost::ConfirmAndQuit()
{
    fApplication.ConfirmAndQuit();
}

void V8ZAppCommandHost::RestartAsynchronouslyWithTimeout(int32_t)
{
    // A quit without next start-up parameters: the main loop ends.
    fApplication.QuitAsynchronously(nullptr);
}

void V8ZAppCommandHost::ConfirmAndRestartWithEmptyParameters()
{
    VRefPtr<VDatabaseStartupParameters> params = AdoptRef(new VDatabaseStartupParameters());
    fApplication.ConfirmAndRestart(params.Get());
}

OsType V8ZAppCommandHost::MapMenuItem(int32_t inItem, int16_t& outParam1, int32_t& outParam2)
{
    return V8ZAppMenus::Get().GetCommands().Get8ZCommandFromMenuCommand(inItem, nullptr, outParam1, outParam2);
}

void V8ZAppCommandHost::OpenRecentDatabase(int32_t inIndex, bool inReveal)
{
    VAppOpenRecentSource source(fApplication.GetFavoritesManager(), V8ZAppMenus::Get().GetMenuBar());
    VFilePath path;
    if (GetPathFromOpenRecentMenuWithIndex(source, inIndex, path))
        (void)OpenRecentDatabasePath(path, inReveal, GetApplicationRestart());
}

void V8ZAppCommandHost::ShowAbout() { (void)apple_ausujet(); }

void V8ZAppCommandHost::ShowClipboard() { ShowClipboardDialog(); }

bool V8ZAppCommandHost::HasHostDatabase() const { return gDatabase_application != nullptr; }

void V8ZAppCommandHost::OpenPreferencesDialog() { V8ZPreferences::Get()->Open8ZPreferencesDialog(); }

void V8ZAppCommandHost::OpenDatabaseSettingsDialog(int32_t inKind)
{
    V8ZPreferences::Get()->OpenDatabaseSettingsDialog(gDatabase_application, inKind);
}

bool V8ZAppCommandHost::RunDesignCommand(const V8ZCommand& inCommand)
{
    // Backup and restore without the User environment: their dialogs run
    // in the process at hand (the Design process, from its menu bar).
    if ((inCommand.fCode == FourCC("bckp") || inCommand.fCode == FourCC("rsbk")) && CurrentProcess() != 0) {
        if (inCommand.fCode == FourCC("bckp")) {
            xBackupOpenBackupDialog();
        } else {
            VFilePath restored;
            (void)xBackupOpenRestoreDialog(restored, nullptr, nullptr, inCommand.fParam1 != 0);
        }
        return true;
    }
    if (inCommand.fCode == FourCC("EXEM")) {
        execproc();   // asks the method's name, then runs it
        return true;
    }
    if (inCommand.fCode == FourCC("OPFM"))
        return OpenProjectFormInEditor(gDatabase_application);
    if (inCommand.fCode == FourCC("NWFM")) {
        // The Explorer lists the new form and opens it; a refusal was told.
        if (VExplorer* explorer = VExplorer::Get(); explorer != nullptr && explorer->GetHost() == gDatabase_application)
            (void)explorer->NewForm();
        else
            VAlert::Alert(VString("A new form is made only in a project database."));
        return true;
    }
    if (inCommand.fCode == FourCC("FWIZ"))
        return RunFormWizardInEditor(gDatabase_application);
    if (inCommand.fCode == FourCC("CROL")) {
        (void)VObjectLibManager::NewLibrary();   // cancelled or refused: the user was told
        return true;
    }
    const bool standard =
        inCommand.fCode == FourCC("OPsO") || (inCommand.fCode == FourCC("OPOL") && inCommand.fParam1 == 1);
    if (inCommand.fCode != FourCC("OPsO") && inCommand.fCode != FourCC("OPOL"))
        return false;
    if (standard) {
        VFilePath path;
        VObjectLibManager::GetStandardLibraryPath(path);
        VString text;
        path.GetPosixPath(text);
        (void)VObjectLibManager::Open(text, true);   // a failure shows its alert
        return true;
    }
    VGetFileDialog dialog;
    dialog.SetTitle(VString("Open Object Library"));
    VFilePath chosen;
    if (!dialog.RunAndGetFilePath(chosen))
        return true;
    VString text;
    chosen.GetPosixPath(text);
    (void)VObjectLibManager::Open(text, false);   // a failure shows its alert
    return true;
}

bool V8ZAppCommandHost::OpenBinaryFormInEditor(V8ZDatabase* inDatabase)
{
    // The forms of the binary database, by name, in a pop-up.
    VRefPtr<VMenu> menu = AdoptRef(new VMenu(VString("Open Form")));
    std::vector<int32_t> ids;
    for (VFormListIterator it(inDatabase, nullptr, 0); it.IsValid(); ++it) {
        menu->Append(VMenuItem(it->fName));
        ids.push_back(it->fID);
    }
    if (ids.empty()) {
        VAlert::Alert(VString("The database has no form to open."), VString());
        return true;
    }
    VMenuItem* chosen = menu->TrackPopUp(VPoint{0, 0});
    int32_t id = 0;
    for (size_t i = 0; chosen != nullptr && i < ids.size(); ++i)
        if (menu->GetItem(i) == chosen)
            id = ids[i];
    if (id == 0)
        return true;
    if (!VFormEditorMgr_JSON::Init(true))
        return true;
    // A form the user may not change is refused by the editor with its
    // own alert; only other failures are told here.
    const VFormList* forms = inDatabase->GetProjectFormList();
    const VRefPtr<VFormInfo> info = AdoptRef(forms != nullptr ? forms->RetainFormInfo(id) : nullptr);
    const bool refused = info && !info->IsEditionAllowed(nullptr);
    const bool opened = VFormEditorMgr_JSON::Get()->EditBinaryForm(inDatabase, id);
    VFormEditorMgr_JSON::DeInit();   // an open window holds the manager
    if (!opened && !refused)
        VAlert::Alert(VString("The form could not be opened."), chosen->GetTitle());
    return true;
}

bool V8ZAppCommandHost::RunFormWizardInEditor(V8ZDatabase* inDatabase)
{
    if (inDatabase == nullptr)
        return true;
    if (inDatabase->IsProject()) {
        VAlert::Alert(VString("The form wizard makes forms of binary databases."),
                      VString("A project's new forms are made with New Form."));
        return true;
    }
    // The tables, by name, in a pop-up.
    VRefPtr<VMenu> menu = AdoptRef(new VMenu(VString("Form Wizard")));
    std::vector<VDB8ZTableProxy*> tables;
    for (short number = 1; number <= inDatabase->GetLastTableNo(); ++number)
        if (VDB8ZTableProxy* table = inDatabase->GetCritHandle(number)) {
            VString name;
            VDB8ZTableProxy::GetName(table, name);
            menu->Append(VMenuItem(name));
            tables.push_back(table);
        }
    if (tables.empty()) {
        VAlert::Alert(VString("The database has no table to make a form of."), VString());
        return true;
    }
    // One table needs no choice.
    VMenuItem* chosen = tables.size() == 1 ? nullptr : menu->TrackPopUp(VPoint{0, 0});
    VDB8ZTableProxy* table = tables.size() == 1 ? tables.front() : nullptr;
    for (size_t i = 0; chosen != nullptr && i < tables.size(); ++i)
        if (menu->GetItem(i) == chosen)
            table = tables[i];
    if (table == nullptr)
        return true;
    const int32_t id = RunFormWizard(table);
    if (id == 0 || !VFormEditorMgr_JSON::Init(true))
        return true;   // cancelled, or refused with its reason told
    // The new form is one of the table's forms.
    const VFormList* forms = inDatabase->GetTableFormList(table);
    const VRefPtr<VFormInfo> info = AdoptRef(forms != nullptr ? forms->RetainFormInfo(id) : nullptr);
    const bool opened = info && VFormEditorMgr_JSON::Get()->EditBinaryForm(info.Get());
    VFormEditorMgr_JSON::DeInit();   // an open window holds the manager
    if (!opened)
        VAlert::Alert(VString("The new form could not be opened."), VString());
    return true;
}

bool V8ZAppCommandHost::OpenProjectFormInEditor(V8ZDatabase* inDatabase)
{
    V8ZDatabase* database = inDatabase;
    // A binary database keeps its forms in its structure, not in files.
    if (database != nullptr && !database->IsProject())
        return OpenBinaryFormInEditor(database);
    VGetFileDialog dialog;
    dialog.SetTitle(VString("Open Form"));
    VFilePath chosen;
    if (!dialog.RunAndGetFilePath(chosen))
        return true;
    (void)OpenFormFileInEditor(database, chosen);   // a form that cannot open was told
    return true;
}

bool V8ZAppCommandHost::RunServiceCommand(const V8ZCommand& inCommand)
{
    switch (inCommand.fCode) {
    case FourCC("NPRO"): {
        VRefPtr<VDatabaseStartupParameters> params = AdoptRef(new VDatabaseStartupParameters());
        if (SelectLocationToCreateProject(params.Get()))
            fApplication.RestartAsynchronously(nullptr, params.Get());
        return true;
    }
    case FourCC("NWDB"):
        (void)SelectDatabaseAndDataFileAndRelaunch(kDatabaseDialog_New);
        return true;
    case FourCC("TSAP"): {
        // The application is tested from the Design environment: its
        // windows are saved first, then process 1 runs the database's own
        // menus (it waits for that while Design mode runs).
        const int32_t current = CurrentProcess(), design = DesignProcess();
        if (current == 1)
            return false;
        if (design != 0 && current != design)
            return Post(design, inCommand);   // chosen in the menu bar: the Design process saves
        if (design != 0)
            saveallwind();
        if (!okgoodbar())
            return false;
        (void)Post(1, inCommand);
        return true;
    }
    case FourCC("OPEN"):
        (void)SelectDatabaseToOpenAndRelaunch();
        return true;
    case FourCC("NwDf"):
    case FourCC("OpDF"): {
        // Another data file for the open database: the application restarts on it.
        VDatabaseStartupParameters* next = inCommand.fCode == FourCC("NwDf")
                                               ? RetainParametersWithNewDataFile(gDatabase_application)
                                               : RetainParametersWithOtherDataFile(gDatabase_application);
        if (next != nullptr) {
            fApplication.RestartAsynchronously(nullptr, next);
            next->Release();
        }
        return true;
    }
    case FourCC("REXP"):
        // The window runs in a process of its own, which runs its events
        // and its watch page's timer, whatever process asked for it (the
        // Design process from the menu bar); open already, it comes to
        // the front. Never where the application does not allow it.
        if (fApplication.IsRuntimeExplorerAllowed(0))
            VRuntimeExplorerDelegate::ShowPage(db_GetHostDatabase(), VRuntimeExplorerDelegate::GetLastPage());
        return true;
    case FourCC("RSIN"):
    case FourCC("RSCP"): {
        // The database again in interpreted (1) or compiled (2) mode: a
        // remote client asks its server, which asks how to stop first.
        const int32_t mode = inCommand.fCode == FourCC("RSCP") ? 2 : 1;
        V8ZDatabase_application* app = gDatabase_application;
        if (app == nullptr)
            return true;
        if (app->IsRemote()) {
            if (VError err = clientserver_RestartServerInMode(app, mode); err != VE_OK)
                (void)vThrowError(err, VString("The server could not be asked to restart."));
            return true;
        }
        if (VDatabaseStartupParameters* current = app->GetStartupParameters()) {
            VRefPtr<VDatabaseStartupParameters> next = AdoptRef(current->CloneForRestart());
            if (next) {
                next->SetStructureOpeningMode(mode);
                fApplication.RestartAsynchronously(nullptr, next.Get());
            }
        }
        return true;
    }
    case FourCC("DATT"):
    case FourCC("MSCi"):
        // The maintenance centre: a page switch in the centre's process, or
        // the count task's results for its page.
        (void)MSC_Verify::ProcessCentreCommand(inCommand, CurrentProcess());
        return true;
    case FourCC("OpMo"):
        // The administration window, in its own process.
        (void)V8ZMonitorDialogTask::StartTaskAndShow();
        return true;
    case FourCC("EXDX"):
        ExportDBStructureToXMLFile();
        return true;
    case FourCC("EXDH"):
        ExportDBStructureToHTMLFile();
        return true;
    case FourCC("WEBT"):
        // The running web server's home page in the default browser.
        DoTestWebServer(GetHostWebServer());
        return true;
    case FourCC("StdA"):
        // An action that no form of the target window took: the
        // application's own actions only (never routed again).
        (void)fApplication.IAH_InvokeAction(inCommand.fText);
        return true;
    default:
        return true;
    }
}

// ---------------------------------------------------------------------------
// The debug menu

namespace {

// The debug menu's items of processes: this prefix and the number.
constexpr const char* kTaskPrefix = "dbgTask";

// The kinds of process the menu lists without letting them be chosen:
// the application's own tasks, which run no method to trace.
bool IsOfferedType(int32_t inType)
{
    switch (inType) {
        case 0:
        case -2:
        case -3:
        case -4:
        case -5:
        case -32:
            return false;
        default:
            return true;
    }
}

}   // namespace

bool IsApplicationDebugMenuOffered()
{
    V8ZDatabase* host = db_GetHostDatabase();
    return host != nullptr && host->IsDebuggerAllowed(0);
}

bool ParseDebugMenuProcess(const char* inCommandID, int32_t& outProcess)
{
    const size_t prefix = std::strlen(kTaskPrefix);
    if (inCommandID == nullptr || std::strncmp(inCommandID, kTaskPrefix, prefix) != 0 || inCommandID[prefix] == 0)
        return false;
    char* end = nullptr;
    const long number = std::strtol(inCommandID + prefix, &end, 10);
    if (end == nullptr || *end != 0 || number <= 0 || number > INT32_MAX)
        return false;
    outProcess = int32_t(number);
    return true;
}

bool ShowApplicationDebugMenu(const VMouseEvent& inEvent)
{
    if (!IsApplicationDebugMenuOffered())
        return false;
    const int32_t owner = inEvent.GetWindow().IsNull() ? 0 : getprocessid(inEvent.GetWindow());
    VRefPtr<VMenu> menu = AdoptRef(new VMenu(VString("appliDebugMenu")));
    VString title;
    gs(title, 870, 3);
    VMenuItem& head = menu->Append(VMenuItem(title.IsEmpty() ? VString("Processes") : title));
    head.SetCommandID(VString("dbgTitle"));
    head.SetEnabled(false);
    (void)menu->Append(VMenuItem(VString("-")));
    for (V8ZTaskIterator it; it.GetTask() != nullptr; it.Next()) {
        V8ZTaskConcrete* process = it.GetTask();
        if (!process->IsAlive())
            continue;
        const int32_t number = process->GetNumber();
        VString text("(");
        text.AppendLong(number);
        text.AppendString(VString(") "));
        text.AppendString(process->GetName());
        VMenuItem& item = menu->Append(VMenuItem(text));
        item.SetCommandID(VString((std::string(kTaskPrefix) + std::to_string(number)).c_str()));
        item.SetEnabled(IsOfferedType(process->GetType()));
        item.SetChecked(number == owner);
    }
    VMenuItem* chosen = menu->TrackPopUp(inEvent.GetPosition(), inEvent.GetWindow());
    int32_t process = 0;
    if (chosen != nullptr && chosen->IsEnabled() &&
        ParseDebugMenuProcess(chosen->GetCommandID().ToStdString().c_str(), process))
        traceProcess(process);
    return true;
}

bool V8ZAppCommandHost::ShowApplicationDebugMenu(const VMouseEvent& inEvent)
{
    return ovak::ShowApplicationDebugMenu(inEvent);
}

}  // namespace ovak
