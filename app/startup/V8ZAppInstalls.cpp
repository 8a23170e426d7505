// The application's wiring at start-up (see V8ZAppInstalls.h): each folder
// installs its commands and services through its own `<folder>_Install()`,
// called here lowest floor first, and the hooks that need the application
// itself (settings, menus, dialogs, the serving side) are set here, one
// theme per function.
#include "app/startup/detail/V8ZAppInstalls.h"

#include "Sources/CoreRuntime/VCoreRuntime.h"
#include "app/detail/V8ZApplication.h"
#include "app/detail/V8ZCoreApplication.h"
#include "app/detail/V8ZPrintSettingsLegacy.h"
#include "app/detail/V8ZServerShutdownActions.h"
#include "app/commands/detail/V8ZAppMenus.h"
#include "app/dialogs/detail/V8ZAboutDialog.h"
#include "app/dialogs/detail/V8ZPreferencesDialog.h"
#include "app/dialogs/detail/V8ZShortcutDialog.h"
#include "prefs/V8ZPrefsKeys.h"
#include "app/startup/detail/EnvironmentChecks8Z.h"
#include "app/startup/detail/V8ZAppClosing.h"
#include "app/startup/detail/V8ZCustomMenuItems.h"
#include "app/startup/detail/V8ZEnginedClient.h"
#include "app/startup/detail/V8ZStartupMethod.h"
#include "areas/gridora/VGridoraCommands.h"
#include "areas/spreadsheet/VTabulonCommands.h"
#include "clientserver/V8ZClientConnector.h"
#include "clientserver/V8ZConnection.h"
#include "clientserver/server/V8ZServer.h"
#include "clientserver/server/V8ZServerUser.h"
#include "compiler/VCompileCommands.h"
#include "compiler/VCompilerLibrary.h"
#include "conversion/legacy/VLibraryConversion.h"
#include "conversion/toproject/V8ZDatabaseToProjectConverter.h"
#include "conversion/transfer/VDBMover.h"
#include "design/explorer/VExplorer.h"
#include "design/explorer/VExplorerUpdates.h"
#include "design/monitor/V8ZMonitorRequests.h"
#include "designlists/VDesignLists.h"
#include "design/toolkit/VToolKit.h"
#include "formeditor/VJSONShortcut.h"
#include "formeditor/objectlib/VObjectLibConversion.h"
#include "formeditor/objectlib/VObjectLibManager.h"
#include "formeditor/layout_jsonform/LayoutEditor_JSONForm.h"
#include "formeditor/objects/document/VIFFLayoutContent.h"
#include "formeditor/shared/VEditorToolBarValues.h"
#include "formeditor/shared/cmd_layouteditor.h"
#include "formeditor/shared/layouteditor_dialog/VFormEditorMgr_IFF.h"
#include "formeditor/shared/layouteditor_dialog/VUserFormEditorDialogDelegate_IFF.h"
#include "formeditor/wizard/AWizardSupport.h"
#include "formeditor/wizard/VFormWizard.h"
#include "pluginhost/webserver/V8ZWebPluginServices.h"
#include "forms/runtime/VDataEntry.h"
#include "forms/runtime/VFormContext_runtime.h"
#include "importexport/IECommands.h"
#include "importexport/IEEntryPoints.h"
#include "importexport/dialog/VIEDialogDelegate.h"
#include "interpreter/context/VDBLanguageRoot.h"
#include "interpreter/processes/V8ZTask.h"
#include "maintenance/VBackupCommands.h"
#include "maintenance/VBackupPref.h"
#include "methods/V8zMethodRunner.h"
#include "opening/V8ZDatabase_application.h"
#include "opening/dialogs/V8ZNotifications.h"
#include "opening/library/V8ZDatabase_Library.h"
#include "opening/menus/VMenuBarControllers.h"
#include "opening/windows/V8ZWindowServices.h"
#include "pictures/V8ZPictureManager.h"
#include "pictures/VPictureCommands.h"
#include "quickreport/QRCommands.h"
#include "resources/VCompiledCodeResources.h"
#include "security/V8ZCurrentUser.h"
#include "security/VAppSecurity.h"
#include "security/VSecurityLogin.h"
#include "security/VSecurityManager.h"
#include "selfcheck/VSelfTestLauncher.h"
#include "soap/VProcInfoManager.h"
#include "soap/VSOAPServer.h"
#include "soap/VXMLMgr.h"
#include "sql/VODBCCommands.h"
#include "sql/VSQLBlocks.h"
#include "sql/VSQLServerCommands.h"
#include "sql/remote/VSQLService.h"
#include "platform/core/VRefPtr.h"
#include "values/context/VCalcBlock.h"
#include "web/VWebCommands.h"

namespace ovak {

namespace {

// Every folder's install, in the order of the floors: a folder's services
// are in place before a higher folder's install runs.
void InstallFolders()
{
    methods_Install();
    security_Install();
    coreruntime_Install();
    compiler_Install();
    pictures_Install();
    forms_Install();
    web_Install();
    plugins_InstallWebServerServices();
    soap_Install();
    sql_Install();
    clientserver_Install();
    maintenance_Install();
    ie::importexport_Install();
    quickreport_Install();
    formeditor_Install();
    wizard_Install();
    objectlib_Install();
    // The object libraries convert older libraries and tell their own
    // objects through the conversion, which stands above them.
    objectlib_SetConversion({&ConvertLibraryToFP, &VDBMover::IsSame8ZDatabase});
    monitor_Install();
    explorer_Install();
    toolkit_Install();
    gridora_Install();
    spreadsheet_Install();
    conversion_Install();
    selfcheck_Install();
}

// The application's own commands: the server's shut-down actions, the items
// of the custom menu bars, the print settings of older databases, "Set
// about" and "Database preferences" (the settings dialog at a page).
void InstallApplicationCommands()
{
    app_InstallServerShutdownActions();
    InstallTreeMenuCustomItems();
    InstallLegacyPrintSettings();
    InstallAboutCommand();
    InstallPreferencesCommand();
}

// The Designer's user ID.
constexpr int32_t kServedSQLDesignerID = 1;

// A remote client of this serving application asks for its own server's
// SQL engine: admitted only for a session of the application's server that
// is attached, whose connection comes from the address the SQL connection
// comes from, as the user it logged in with (without passwords, as the
// Designer: the server serves every client of such a database).
bool ServedLiveSQLSession(const VUUID& inServerUser, const std::string& inPeerIP, VString& outUserName,
                          uint32_t& outUserID)
{
    V8ZServer* server = clientserver_GetApplicationServer();
    if (server == nullptr || inServerUser.IsNull())
        return false;
    VRefPtr<V8ZServerUser> user = AdoptRef(server->RetainServerUserByUID(inServerUser));
    if (!user || !user->IsAttached() || user->GetClientConnection() == nullptr)
        return false;
    VString peer;
    user->GetClientConnection()->GetPeerIP(peer);
    if (peer.IsEmpty() || peer.ToStdString() != inPeerIP)
        return false;
    VRefPtr<VSecurityManager> users = AdoptRef(server->RetainSecurityManagerForRequests());
    if (!users)
        return false;
    VString name;
    int32_t id = 0;
    if (user->HasLoggedIn()) {
        user->Get8ZLoginUserName(name, false);
        id = name.IsEmpty() ? 0 : users->FindUserByName(name);
    } else if (users->IsFreeAccess()) {
        id = kServedSQLDesignerID;
        if (!users->GetUserNameByID(id, name))
            return false;
    }
    if (id == 0)
        return false;
    outUserName = name;
    outUserID = uint32_t(id);
    return true;
}

// The remembered login of a built client, the host root of what runs
// outside a language process, and the serving side's SQL sessions.
void WireLoginAndServing()
{
    // A built client keeps the remembered login with its saved connection
    // parameters (the user name and the digest only).
    security_SetSavedLoginHandler([](const VString& inUser, const VString& inDigest) {
        VEnginedClientInputs inputs;
        if (!GetEnginedClientInputs(inputs) || !inputs.fIsClient)
            return;
        const bool loginOnly = true;
        const VString noPassword;
        SetParamsEnginedClient(inputs, VString(), VString(), &inUser, &noPassword, &inDigest, &loginOnly);
    });
    // The host's root for what runs outside a language process: calls from
    // other clients registered there, the debug log the server's request
    // log starts and stops, the edits of the stored methods that reach it.
    VDBLanguageRoot::SetHostRootProvider([] { return GetHostLanguageRoot(); });
    // A server user that leaves takes its SQL connections with it.
    V8ZServerUser::SetSQLConnectionsCloser(
        [](const VUUID& inUser) { sqlremote::GetSQLService().CloseServerUserConnections(inUser); });
    // and a client's road to its server's SQL engine is its live session.
    sql_SetLiveSessionCheck(&ServedLiveSQLSession);
}

// The settings commands read and write settings held in DOM elements, and
// exports follow the process's XML picture option.
void WireImportExport()
{
    ie::IE_XMLServices xml;
    xml.fReadDOMSettings = [](runtime8zLink* inLink, const VString& inReference) -> VValueBag* {
        VXMLMgr* manager = VXMLMgr::Get(inLink);
        return manager != nullptr ? CreateBagFromDOMNode(inReference, manager) : nullptr;
    };
    xml.fWriteDOMSettings = [](runtime8zLink* inLink, const VString& inReference, const VValueBag& inSettings) {
        VXMLMgr* manager = VXMLMgr::Get(inLink);
        return manager != nullptr && IsValidDOMNodeReference(inReference, manager) &&
               WriteBagToDOMNode(inReference, &inSettings, manager);
    };
    xml.fPictureAsPNG = [](VDBLanguageContext* inContext) {
        calcblock block(inContext);
        runtime8zLink link;
        link.fBlock = &block;
        return VXMLMgr::GetProcessSettings(&link)->fPictureAsPNG;
    };
    ie::SetXMLServices(xml);
    // The import's new-table box shows for users who may change the structure.
    ie::VIEDialogDelegate::SetStructureAccessCheck(&okstruct);
}

// The compiler's settings button and hooks, the library databases the
// compile command opens, and the backup policy of new databases.
void WireCompilerAndDatabases()
{
    // The compiler window's settings button opens the settings dialog.
    compiler_SetSettingsOpener([](V8ZDatabase* inDatabase, const char* inPath, int inKind) {
        auto* database = dynamic_cast<V8ZDatabase_application*>(inDatabase);
        if (database != nullptr)
            V8ZPreferences::Get()->OpenPrefOrSettingsDialogForPath(VString(inPath), database, inKind, false, nullptr);
    });
    // A compile or a removal of compiled code writes the engine's cache.
    SetCompiledCodeFlushHook(&flush_all);
    // New compiled code: the descriptions of the web service methods are saved.
    compiler_SetCodeGeneratedHook([](V8ZDatabase* inDatabase) {
        VProcInfoManager* manager = Soap_GetProcInfoManager(inDatabase);
        if (manager != nullptr && manager->GetDatabase() == inDatabase)
            manager->SaveToJSONFile();
    });
    // A library database the compile command opens reads its design lists
    // and gets its picture library.
    V8ZDatabase_Library::SetDesignHooks(
        [](V8ZDatabase* inLibrary) {
            InitDesignListsBesideHost(inLibrary);
            V8ZPictureManager::CreateForDatabase(inLibrary);
        },
        [](V8ZDatabase* inLibrary) {
            V8ZPictureManager::SetManager(inLibrary, nullptr);
            DropDesignLists(inLibrary);
        });
    // New databases get the default backup policy as the application's
    // preference for new databases says.
    xBackupSetDefaultPolicyQuery([] {
        V8ZApplication* app = V8ZApplication::sSingleton;
        VPreferences* prefs = app != nullptr ? app->GetPreferences() : nullptr;
        return prefs == nullptr || bool(prefs->GetValue(Prefs8Z::NewDatabase::automatic_backup_strategy));
    });
}

// What the form editors, the wizard, the object libraries and the Explorer
// ask of the application.
void WireFormEditors()
{
    // The project forms' shortcut row edits the keys in the key capture dialog.
    VJSONShortcut::SetKeyEditor([](VJSONShortcut::Keys& ioKeys) {
        ShortcutKeys keys{ioKeys.fKey, ioKeys.fAccel, ioKeys.fShift, ioKeys.fAlt, ioKeys.fControl};
        if (!EditShortcutKeys(keys))
            return false;
        ioKeys = VJSONShortcut::Keys{keys.fKey, keys.fAccel, keys.fShift, keys.fAlt, keys.fControl};
        return true;
    });
    wizard::VWizardHost wizardHost;
    wizardHost.fAutomaticFormCreation = []() -> int32_t {
        V8ZCoreApplication* app = V8ZCoreApplication::sSingleton;
        VPreferences* prefs = app != nullptr ? app->GetPreferences() : nullptr;
        return prefs != nullptr ? int32_t(prefs->GetValue(Prefs8Z::automatic_form_creation)) : 2;
    };
    wizardHost.fIsClosing = []() -> bool {
        V8ZCoreApplication* app = V8ZCoreApplication::sSingleton;
        return app != nullptr && app->IsQuitting();
    };
    wizard::SetWizardHost(wizardHost);
    // A user form's window opens and closes the object library its caller
    // names.
    VUserFormEditorDialogDelegate_IFF::LibraryHooks libraries;
    libraries.fCanOpen = &VObjectLibManager::CanOpenLib;
    libraries.fOpen = &VObjectLibManager::Open;
    libraries.fClose = &VObjectLibManager::Close;
    VUserFormEditorDialogDelegate_IFF::SetLibraryHooks(libraries);
    // The form editors' run buttons run a form only in the User environment.
    VEditorToolBarValues::SetUserModeQuery([] { return inusermode.load(); });
    VExplorer::SetPreferencesProc([]() -> VPreferences* {
        V8ZCoreApplication* app = V8ZCoreApplication::sSingleton;
        return app != nullptr ? app->GetPreferences() : nullptr;
    });
}

// An active toolbox window shows the application's standard bar in its
// process (the Design process) instead of a database's bar. The form
// editors' windows ask for theirs the same way (2 for binary forms, 6 for
// project forms).
void SetStandardMenuBar(int32_t inKind)
{
    VApplicationMenuBarController* controller = GetApplicationMenuBarController();
    V8ZTaskConcrete* task = GetCurrent8ZTask();
    if (controller != nullptr && task != nullptr)
        V8ZAppMenus::Get().SetStandardMenuBar(*controller, task->GetNumber(), inKind);
}

// The key capture dialog on a key text, key code and modifiers: the menu
// bar editor's shortcuts and the binary form objects'.
bool GetKeys(VString& ioKeyText, uint32_t& ioKeyCode, uint16_t& ioModifiers)
{
    GetModKeyStruct keys;
    keys.fKeyText = ioKeyText;
    keys.fKeyCode = ioKeyCode;
    keys.fModifiers = ioModifiers;
    if (!DialModKeys(keys, kModKeys_Toolbox))
        return false;
    ioKeyText = keys.fKeyText;
    ioKeyCode = keys.fKeyCode;
    ioModifiers = keys.fModifiers;
    return true;
}

// The application's menus as the toolbox window, the form editors and the
// SQL server command mark, enable and title them, and the modeless dialogs
// that close themselves.
void WireMenus()
{
    // The toolbox window's pages mark their commands in the application's
    // menus.
    VToolKitServices toolkit;
    toolkit.fSetMenuCommandChecked = [](OsType inCode, bool inChecked, bool& ioChanged) {
        V8ZAppMenus::Get().GetMenuBar().SetMenuCommandChecked(inCode, inChecked, ioChanged);
    };
    toolkit.fSetStandardMenuBar = &SetStandardMenuBar;
    toolkit.fGetKeys = &GetKeys;
    VIFFLayoutContent::SetShortcutDialog(&GetKeys);
    toolkit_SetServices(toolkit);
    // The form editors mark, enable and title the application's menu
    // commands, and ask for their standard bar.
    VFormEditorMenuServices formEditorMenus;
    formEditorMenus.fSetEnabled = [](uint32_t inCode, bool inEnabled) {
        bool changed = false;
        V8ZAppMenus::Get().GetMenuBar().Set8ZCommandEnable(inCode, inEnabled, changed);
    };
    formEditorMenus.fSetChecked = [](uint32_t inCode, bool inChecked) {
        bool changed = false;
        V8ZAppMenus::Get().GetMenuBar().SetMenuCommandChecked(inCode, inChecked, changed);
    };
    formEditorMenus.fSetTitle = [](uint32_t inCode, const VString& inTitle) {
        bool changed = false;
        V8ZAppMenus::Get().GetMenuBar().SetMenuCommandTitle(inCode, inTitle, changed);
    };
    formEditorMenus.fSetStandardMenuBar = &SetStandardMenuBar;
    formeditor_SetMenuServices(formEditorMenus);
    // The SQL server command: a remote client shows its server's state,
    // a local database the state of its own SQL service.
    SetSQLMenuUpdater([] {
        V8ZDatabase_application* host = gDatabase_application;
        (void)V8ZAppMenus::Get().UpdateSQLMenu(host != nullptr, host != nullptr && host->IsRemote(),
                                               host != nullptr && host->IsRemoteSQLServerRunning(),
                                               sqlremote::GetSQLService().IsRunning());
    });
    (void)SetAutoCloseDialogsCloser(&CloseAutoCloseModelessDialogs);
}

}   // namespace

void app_Install()
{
    InstallFolders();
    InstallApplicationCommands();
    WireLoginAndServing();
    WireImportExport();
    WireCompilerAndDatabases();
    WireFormEditors();
    WireMenus();
}

}   // namespace ovak
