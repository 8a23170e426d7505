// premieretache and the opening at start-up: the checks before opening, the
// report of a missing data file when no user can be asked, and the end of a
// round.
#include "app/startup/detail/V8ZFirstProcess.h"

#include <string>

#include "clientserver/V8ZClientProcessManager.h"
#include "compiler/runtime/VCompiledLanguageRoot.h"
#include "conversion/legacy/VDBMoverPrefs.h"
#include "design/monitor/V8ZMonitor.h"
#include "design/monitor/V8ZMonitorDialogTask.h"
#include "clientserver/server/V8ZServer.h"
#include "opening/events/V8ZApplicationEvents.h"
#include "clientserver/VRequestLogger.h"
#include "opening/folders/V8ZFolders.h"
#include "opening/folders/V8ZLogFiles.h"
#include "pictures/V8ZPictureManager.h"
#include "platform/ipc/VSleepNotifier.h"
#include "clientserver/V8ZControllerTask.h"
#include "clientserver/VClientToClientRemote.h"
#include "maintenance/VBackupCommands.h"
#include "maintenance/VBackupDatabase.h"
#include "maintenance/centre/MSC_Verify.h"
#include "opening/V8ZDatabase_application.h"
#include "app/detail/V8ZApplication.h"
#include "app/commands/detail/V8ZAppMenus.h"
#include "app/dialogs/detail/V8ZAltOpenDialog.h"
#include "app/dialogs/detail/V8ZDataFileDialogs.h"
#include "app/startup/detail/V8ZAppClosing.h"
#include "app/startup/detail/V8ZCustomMenus.h"
#include "app/startup/detail/V8ZDesignProcess.h"
#include "app/startup/detail/V8ZEnginedClient.h"
#include "prefs/V8ZPrefsKeys.h"
#include "prefs/V8ZSettingsGeneralKeys.h"
#include "app/startup/detail/V8ZServeMode.h"
#include "app/startup/detail/V8ZStartupMethod.h"
#include "app/startup/detail/V8ZUserMode.h"
#include "app/startup/detail/V8ZUtilityProcess.h"
#include "values/ProcessNumbers8Z.h"
#include "opening/windows/V8ZWindows.h"
#include "opening/windows/VWindowStack.h"
#include "Sources/CoreRuntime/VEnvironmentLog.h"
#include "Sources/CoreRuntime/VProcessWindowStacks.h"
#include "platform/core/VLog.h"
#include "designlists/VDesignFilters.h"
#include "app/startup/detail/EnvironmentChecks8Z.h"
#include "project/V8ZProject.h"
#include "designlists/VDesignLists.h"
#include "forms/commands/VFormLanguageCommands.h"
#include "opening/chain/V8ZOpeningHost.h"
#include "opening/events/V8ZUtilityTask.h"
#include "opening/dialogs/V8ZDatabase_dial8z.h"
#include "opening/dialogs/V8ZDialog.h"
#include "opening/localization/V8ZLocalizationManager.h"
#include "app/detail/V8ZAppFolders.h"
#include "opening/structure/V8ZStructureConversion.h"
#include "formeditor/wizard/ADefaultForms.h"
#include "plugins/V8ZPluginCalls.h"
#include "plugins/V8ZPlugins.h"
#include "pluginhost/area/VFormObject_Plugin.h"
#include "web/VWebServerInfos.h"
#include "web/VWebSettings.h"
#include "web/VWebServer.h"
#include "web/VPHPFastCGIHandler.h"
#include "platform/engine/DB8Z.h"
#include "platform/core/VError.h"
#include "security/VAppSecurity.h"
#include "soap/VProcInfoManager.h"
#include "soap/VSOAPServer.h"
#include "security/VSecurityLogin.h"
#include "security/VSecurityManager.h"

namespace ovak {

namespace startup_detail {

constexpr OsType k8ZRT = FourCC("8ZRT");

std::string Replace(std::string inText, const std::string& inWhat, const std::string& inWith)
{
    size_t at = inText.find(inWhat);
    if (at != std::string::npos)
        inText.replace(at, inWhat.size(), inWith);
    return inText;
}

void PushStartupError(int32_t inNumber, const VString& inMessage, const VString& inDatabase, const VString* inDataPath)
{
    auto* err = new VErrorBase(MakeError(k8ZRT, uint32_t(inNumber)));
    err->SetMessage(inMessage);
    err->SetString("database_name", inDatabase);
    if (inDataPath != nullptr)
        err->SetString("datafile_path", *inDataPath);
    _PushRetainedError(err);
}

// Where a data file that is only asked to be created goes: the default data
// file of the project, else the structure's name with the data extension.
VFile* RetainDataFileToCreate(VFile* inStructure);

}  // namespace startup_detail

VString GetStartupText(const char* inKey)
{
    struct Text { const char* fKey; const char* fDefault; };
    static const Text texts[] = {
        {"headless_datafile_notfound", "Error: Data file \"{path}\" doesn't exist. Application will close."},
        {"headless_invalid_structure", "Structure \"{path}\" doesn't exist."},
        {"Error-9989", "The version of the structure file cannot be read."},
        {"Migration_OpeningMoreRecentDataFile",
         "The data file was written by a more recent version of the application. Open it anyway?"},
    };
    for (const auto& t : texts)
        if (std::string(inKey) == t.fKey)
            return VString(t.fDefault);
    return VString(inKey);
}

}  // namespace ovak

#include "app/startup/detail/V8ZStartupPaths.h"
#include "app/startup/detail/V8ZStartupSelection.h"

namespace ovak {

VFile* startup_detail::RetainDataFileToCreate(VFile* inStructure)
{
    VString text;
    if (GetStructPathToData(inStructure, text) == VE_OK && !text.IsEmpty())
        return new VFile(VFilePath(text));
    VFilePath path(inStructure->GetPath());
    path.SetExtension(VString("8ZD"));
    return new VFile(path);
}

namespace startup_detail {

bool IsProjectFile(const VFilePath& inPath);   // V8ZStartupSelection.cpp

// A text of a numbered string list, localized when the database's
// localization has it.
VString ListText(int inList, int inItem, const char* inDefault)
{
    VString text;
    V8ZLocalizationManager* localization =
        gDatabase_dial8z != nullptr ? gDatabase_dial8z->GetLocalizationManager() : nullptr;
    if (localization == nullptr || !localization->LocalizeStrSharpCode(inList, inItem, text) || text.IsEmpty())
        text = VString(inDefault);
    return text;
}

VString KeyText(const char* inKey)
{
    VString text;
    V8ZLocalizationManager* localization =
        gDatabase_dial8z != nullptr ? gDatabase_dial8z->GetLocalizationManager() : nullptr;
    if (localization == nullptr || !localization->LocalizeStringWithKey(VString(inKey), text) || text.IsEmpty())
        text = GetStartupText(inKey);
    return text;
}

uint32_t Major(uint64_t inVersion) { return uint32_t(inVersion >> 32); }
bool IsUnknownVersion(uint64_t inVersion) { return inVersion == 0 || inVersion == ~uint64_t(0); }
// 3.2 treats 3.1 as older although the majors are equal.
bool IsOlder(uint64_t inFile, uint64_t inEngine)
{
    return Major(inFile) < Major(inEngine) ||
           (inEngine == 0x0000000300000002ULL && inFile == 0x0000000300000001ULL);
}

// Conversion of an older file: mode 2 goes on, mode 0 asks (yes sets 2).
bool AcceptConversion(int32_t inMode, int inQuestion, int32_t* outMode)
{
    if (inMode == 2)
        return true;
    if (inMode != 0)
        return false;
    static const char* kStructure = "The structure file was made by an older version and must be converted. Convert it?";
    static const char* kData = "The data file was made by an older version and must be converted. Convert it?";
    if (!opening_Confirm(ListText(1012, inQuestion, inQuestion == 2 ? kStructure : kData)))
        return false;
    *outMode = 2;
    return true;
}

const char kNewerStructure[] = "The structure file was made by a more recent version of the application.";
const char kCompiledOnly[] = "A compiled structure without its sources cannot be converted.";
const char kNewerData[] = "The data file was made by a more recent version of the application.";

}  // namespace startup_detail

bool CheckStartupFileVersions(VDatabaseStartupParameters* ioParams, uint64_t inEngineVersion)
{
    using namespace startup_detail;
    if (ioParams == nullptr)
        return false;
    VFile* structure = ioParams->GetStructureFile();
    VRefPtr<const VValueBag> bag;
    bool bagRead = false;
    // A structure that is not there is reported by the opening itself.
    if (structure != nullptr && structure->Exists() && !IsProjectFile(structure->GetPath()) &&
        !ioParams->GetCreateStructureFile()) {
        uint64_t version = ioParams->GetStructureVersion();
        int32_t kind = 3;
        bool kindKnown = false;
        if (IsUnknownVersion(version)) {
            (void)GetDatabaseFileProperties(structure, nullptr, &kind, &version, &bag);
            kindKnown = bagRead = true;
            ioParams->SetStructureVersion(version);
        }
        if (IsUnknownVersion(version)) {
            opening_Alert(KeyText("Error-9989"));
            return false;
        }
        if (Major(version) > Major(inEngineVersion)) {
            opening_Alert(ListText(400, 12, kNewerStructure));
            return false;
        }
        if (IsOlder(version, inEngineVersion)) {
            if (!kindKnown) {
                (void)GetDatabaseFileProperties(structure, nullptr, &kind, nullptr, &bag);
                bagRead = true;
            }
            if (kind == 1) {
                opening_Alert(ListText(400, 14, kCompiledOnly));
                return false;
            }
            int32_t mode = ioParams->GetStructureConversionMode();
            if (!AcceptConversion(mode, 2, &mode))
                return false;
            ioParams->SetStructureConversionMode(mode);
        }
    }

    VFile* data = ioParams->GetDataFile();
    if (data == nullptr || ioParams->GetCreateDataFile() || ioParams->GetDataless())
        return true;
    // An alias (symbolic link) is followed; the file itself when it cannot be.
    VRefPtr<VFile> target(data);
    StErrorMark errorMark;
    VFilePath resolved;
    if (data->IsAliasFile() && data->ResolveAlias(resolved) == VE_OK)
        target = AdoptRef(new VFile(resolved));
    uint64_t version = 0;
    (void)GetDatabaseFileProperties(target.Get(), nullptr, nullptr, &version, nullptr);
    errorMark.Drop();
    if (version == 0)
        return true;
    const uint32_t dataMajor = Major(version), engineMajor = Major(inEngineVersion);
    if (dataMajor == engineMajor + 1) {
        if (!bagRead && structure != nullptr)
            (void)GetDatabaseFileProperties(structure, nullptr, nullptr, nullptr, &bag);
        int32_t mode = 0;
        if (bag)
            (void)bag->GetLong(StPackedDictionaryKey("open_data_one_version_more_recent_mode"), mode);
        bool allowed = mode == 1;
        if (mode == 0)
            opening_Alert(ListText(400, 21, kNewerData));
        else if (mode != 1)
            allowed = opening_Confirm(KeyText("Migration_OpeningMoreRecentDataFile"));
        ioParams->SetAllowOneVersionMoreRecentData(allowed);
        return allowed;
    }
    if (dataMajor > engineMajor + 1) {
        opening_Alert(ListText(400, 21, kNewerData));
        return false;
    }
    if (IsOlder(version, inEngineVersion)) {
        int32_t mode = ioParams->GetDataConversionMode();
        if (!AcceptConversion(mode, 25, &mode))
            return false;
        ioParams->SetDataConversionMode(mode);
    }
    return true;
}

V8ZDatabase_application* TryOpenFile(VDatabaseStartupParameters* inParams, bool* ioQuit, int*)
{
    using namespace startup_detail;
    V8ZApplication* app = V8ZApplication::sSingleton;
    // The utility process belongs to the database that goes.
    KillUtilityTask();
    SetHostDatabase(nullptr);
    if (inParams == nullptr)
        return nullptr;
    VFile* structure = inParams->GetStructureFile();
    if (structure == nullptr && !inParams->IsRemote())
        return nullptr;   // nothing to open: fails quietly

    // The opening restarts the application through these (a data file that
    // may be damaged opens again in that mode); it reports its own failure.
    VOpeningHost host;
    host.fRestart = [](VDatabaseStartupParameters* inNext) {
        if (V8ZApplication::sSingleton != nullptr)
            V8ZApplication::sSingleton->RestartAsynchronously(nullptr, inNext);
    };
    host.fIsRestartPending = [] {
        return V8ZApplication::sSingleton != nullptr && V8ZApplication::sSingleton->HasNextStartupParameters();
    };
    host.fQuit = [] {
        if (V8ZApplication::sSingleton != nullptr)
            V8ZApplication::sSingleton->QuitAsynchronously(nullptr);
    };
    host.fIsQuitting = [] { return V8ZApplication::sSingleton != nullptr && V8ZApplication::sSingleton->IsQuitting(); };
    host.fIsBuiltClient = [] {
        return V8ZApplication::sSingleton != nullptr && V8ZApplication::sSingleton->IsBuiltClient();
    };
    // A built single-user application (not a client) that holds its own
    // database opens only packed projects, unless a project was named on
    // its command line; the development application holds none and opens
    // any project.
    host.fOpensOnlyPackedProjects = [] {
        V8ZApplication* app = V8ZApplication::sSingleton;
        return app != nullptr && !app->IsBuiltClient() && GetNamedStartupDatabase(app->GetStartupOptions()).IsEmpty() &&
               HoldsEmbeddedDatabase();
    };
    host.fStartupParametersForPath = &GetStartupParametersForFilePath;
    host.fLog = [](int32_t inLevel, const VString& inText) {
        ILogger* logger = GetApplicationLogger();
        if (logger != nullptr && logger->ShouldLog(inLevel))
            logger->Log(VLogEntry(inLevel, FourCC("8ZDB"), inText));
    };
    opening_SetHost(host);
    // The opening builds the security manager and logs the user in.
    security_InstallOpeningHooks();
    // The components' roots are linked under the host's as it opens.
    InstallComponentLinking();
    // The debugger keeps a project's break points and catches per user.
    InstallDebuggerListFiles();
    // The installed plug-ins' commands join the language as it opens.
    InstallPluginLoading();
    // Plug-in areas of forms are the plug-ins' own objects.
    plugins_InstallPluginAreas();
    // A table a plug-in adds gets its default forms as a new table does.
    plugins_SetDefaultFormsMaker([](V8ZDatabase* inDatabase, int16_t inTable) {
        int16_t answer = kDefaultForms_Ask;
        if (inDatabase != nullptr)
            (void)CheckDefaultForm(inDatabase->GetCritHandle(inTable), nullptr, &answer, nullptr, nullptr);
    });
    // The web server's legacy settings of structures converted at opening.
    VLegacySettingsConverters converters = opening_GetLegacySettingsConverters();
    converters.fWebLog = &VWebSettings::ConvertLogSettings;
    converters.fWebMisc = &VWebSettings::ConvertMiscSettings;
    // The design transfer's choices kept by structures of versions 16 to 18.
    converters.fDesignTransfer = &VDBMoverPrefs::ConvertSettings;
    opening_SetLegacySettingsConverters(converters);

    // Holding Option while a structure opens asks what to do with its data.
    if (structure != nullptr && optionenfoncee() && !RunAltOpenChoice(inParams))
        return nullptr;

    if (structure != nullptr && structure->Exists() && !inParams->GetDataless() && !inParams->GetCreateStructureFile()) {
        VFile* data = inParams->GetDataFile();
        // Asked to create a data file without naming it: the default one.
        if (data == nullptr && inParams->GetCreateDataFile()) {
            auto file = AdoptRef(RetainDataFileToCreate(structure));
            inParams->SetDataFileToOpen(file.Get(), !file->Exists());
            data = inParams->GetDataFile();
        }
        bool missing = data == nullptr || (!inParams->GetCreateDataFile() && !data->Exists());
        // When a user can be asked: open another, create one or go on without data.
        if (missing && AskForMissingDataFile(structure, inParams))
            missing = false;
        if (missing) {
            // No user can be asked here: report and quit.
            VString dbName;
            structure->GetName(dbName);
            VString dataPath = data != nullptr ? data->GetPath().GetPath() : VString();
            std::string text = Replace(GetStartupText("headless_datafile_notfound").ToStdString(), "{path}",
                                       dataPath.ToStdString());
            VString message(text.c_str());
            if (data != nullptr)
                PushStartupError(-10524, message, dbName, &dataPath);
            else
                PushStartupError(-10523, message, dbName, nullptr);
            if (app != nullptr)
                app->LogInterceptedDialog(nullptr, message, true);
            quitglobal = true;
            return nullptr;
        }
    }

    if (!CheckStartupFileVersions(inParams, CDB8ZManager::Get()->GetVersion()))
        return nullptr;
    // Holding Shift while the database opens asks for the login dialog.
    if (shiftenfoncee())
        inParams->SetOpenLoginDialog(true);
    V8ZDatabase_application* db = V8ZDatabase_application_impl::Open(inParams, false, true);
    if (db == nullptr)
        return nullptr;
    // The project's choice lists and menu bars, which its forms name.
    if (const V8ZProject* project = db->GetProject()) {
        VRefPtr<VFile> lists = AdoptRef(project->RetainListsFile(eCheckExists));
        VRefPtr<VFile> menus = AdoptRef(project->RetainMenusFile(eCheckExists));
        LoadProjectDesignLists(db, lists.Get(), menus.Get());
        (void)ReloadFilters(db);
    }
    // The help tips and style sheets of the host; each component's own
    // design lists.
    InitDesignManagers(db);
    // The picture library and pictures folder of the host and of each
    // component.
    V8ZPictureManager::CreateForDatabase(db);
    std::vector<V8ZDatabase*> components;
    db->GetComponents(components);
    for (V8ZDatabase* component : components) {
        InitDesignListsBesideHost(component);
        V8ZPictureManager::CreateForDatabase(component);
    }
    application = true;
    return db;
}

VString GetUserStartupMethod(const VSecurityManager* inManager, bool inIsDesigner, int32_t inCurrentUser)
{
    VString name;
    if (inManager == nullptr)
        return name;
    if (!inIsDesigner)
        (void)inManager->GetStartupMethod(inCurrentUser, name);
    else if (inManager->GetUsersCount() > 0)
        (void)inManager->GetStartupMethod(1, name);   // the Designer's, only when users are defined
    return name;
}

int CallStartup(V8ZDatabase_application* inDatabase)
{
    if (inDatabase == nullptr)
        return 1;
    // The engine builds indexes while it opens the base and gathers no
    // warnings, so there is nothing to wait for here.
    inDatabase->SetProcessOneIsBusy(true);
    inDatabase->SetStartupStatus(kStartupMethod_Running);
    RunHostComponentsEvent(inDatabase, 1);
    // instartup tells the closing that a start-up method is running (a quit
    // asked from inside it still runs the exit method).
    // Headless, nobody sees the error display: a start-up method that stops
    // on an error no handler took ends the run with the start-up status.
    auto noteFailure = [](EStartupMethodRun inRun) {
        V8ZApplication* app = V8ZApplication::sSingleton;
        if (app != nullptr && app->IsHeadLess() && (inRun == kStartupRun_Failed || inRun == kStartupRun_NoLanguage))
            app->SetExitStatus(kExitStatus_StartupFailed);
    };
    instartup = true;
    noteFailure(RunHostStartupMethod(inDatabase));
    instartup = false;

    // Then the start-up method of the user who logged in.
    int result = 1;
    VRefPtr<VSecurityManager> security = AdoptRef(RetainSecurityManager());
    V8ZCurrentUser current(GetAppSecurity());
    const bool designer = current.IsCurrentUserDesigner(false);
    const VString userMethod = GetUserStartupMethod(security.Get(), designer, current.GetCurrentUserID());
    if (!userMethod.IsEmpty()) {
        instartup = true;
        noteFailure(RunHostProjectMethod(inDatabase, userMethod));
        instartup = false;
        if (!designer)
            result = 2;
    }
    RunHostComponentsEvent(inDatabase, 2);
    inDatabase->SetStartupStatus(kStartupMethod_Done);
    inDatabase->SetProcessOneIsBusy(false);
    return result;
}

namespace {

// Whether the current user of a remote client may administer its server.
bool MayAdministerServer() { return V8ZMonitor::Exists(false) && V8ZMonitor::Get()->IsCurrentUserAuthorized(); }

// The administration window: a remote client starts it in a process of its
// own; on the serving side the Design process opens it (the application
// command "OpMo"), or its own process when there is no Design process.
void OpenAdministrationWindow(bool inRemote)
{
    V8ZCommand open;
    open.fCode = FourCC("OpMo");
    const int32_t design = structprocess.load();
    if (inRemote || design <= 0 || !Post8ZCommand(design, open))
        (void)V8ZMonitorDialogTask::StartTaskAndShow();
}

}   // namespace

void usemenu(bool inForTest, bool inSplash)
{
    gCanGoUserMode = true;
    usemenuselecticon(true);
    finuse = false;
    escape = false;
    V8ZTaskConcrete* me = GetCurrent8ZTask();
    // The top window of the process's stack shows the start dialog, or is
    // hidden without it; its bounds are kept when the loop ends.
    VRefPtr<VWindowStack> stack = AdoptRef(RetainProcessWindowStack(processid()));
    const VWindow top = stack ? stack->GetTopWindow() : VWindow();
    V8ZDialog* start = nullptr;
    if (inSplash)
        start = InstallCustomMenuDialogIfNecessary(stack.Get());
    else if (!top.IsNull())
        myHideWindow(top);
    auto toApplication = [inForTest](const V8ZCommand& inCommand) {
        if (V8ZApplication::sSingleton != nullptr && !inForTest)
            (void)V8ZApplication::sSingleton->Process8ZCommand(inCommand);
    };
    while (!finuse && !quitglobal && (me == nullptr || me->GetTask() == nullptr || !me->GetTask()->IsDying())) {
        V8ZCommand command;
        if (!RetainNext8ZEvent(100, command)) {
            usemenuselecticon(false);
            if (start != nullptr)
                start->Idle();
            continue;
        }
        if (command.fCode == FourCC("cALP")) {
            // Closing everything (the closing of the database posts it):
            // the loop ends, and the command still goes on to the
            // application.
            finuse = true;
            toApplication(command);
        } else if (!usemenu_HandleCommand(command, inForTest, toApplication)) {
            break;   // Design or User mode asked
        }
    }
    if (!top.IsNull() && !top.IsClosed() && gDatabase_application != nullptr)
        keepuserwind(gDatabase_application->GetUserPreferences(), top.GetContentRect());
    V8ZDialog::CloseAndRelease(start, false);
}

void premieretache(V8ZTaskConcrete* inTask, IRefCountable*)
{
    V8ZApplication* app = V8ZApplication::sSingleton;
    if (app != nullptr && !quitglobal) {
        // The Open Recent menu lists the recent databases as they are now,
        // so that its items' indexes find them. Headless there is no menu
        // bar, and the user's favourites are left untouched.
        if (!app->IsHeadLess()) {
            VAppOpenRecentSource recent(app->GetFavoritesManager(), V8ZAppMenus::Get().GetMenuBar());
            recent.DoUpdateOpenRecentMenu();
        }
        quitglobal = false;
        quit = false;
        VRefPtr<VDatabaseStartupParameters> params = AdoptRef(app->ForgetNextStartupParameters());
        if (!params)
            params = AdoptRef(new VDatabaseStartupParameters());
        bool quitRequest = false;
        V8ZDatabase_application* db = nullptr;
        VEnginedClientInputs client;
        // A database opening compiled gets its compiled root from its code
        // while it opens, before the language is set up.
        compiler_InstallCompiledMode();
        // A structure named with the open-tools option opens nothing: the
        // maintenance and security centre works on its files.
        const bool openTools = params->GetStructureFile() != nullptr && params->GetOpenTools();
        if (openTools) {
            (void)MSC_Verify::Show(0, params.Get());
        } else if (app->IsBuiltClient() && app->IsReadOnlyEnginedApplication() && GetEnginedClientInputs(client)) {
            // A read-only client may offer another server when its own fails.
            int32_t mode = 4;
            if (app->GetPreferences() != nullptr)
                mode = int32_t(app->GetPreferences()->GetValue(Prefs8Z::startup_mode));
            db = TryInitMergedClientDbApp(client, mode, app->IsServerSelectionAllowed(), params.Get(), &quitRequest,
                                          [](VDatabaseStartupParameters* inParams, bool* ioQuit) {
                                              return TryOpenFile(inParams, ioQuit, nullptr);
                                          });
        } else {
            // A remote opening needs the connector, which comes with the
            // language's set-up (made once; a local opening makes it later);
            // so does one asked to open compiled, which compiles code that
            // is missing or stale while it opens.
            if (params->IsRemote() || params->GetStructureOpeningMode() == 2)
                (void)SetUpApplicationLanguage();
            db = TryOpenFile(params.Get(), &quitRequest, nullptr);
        }
        // The database's web server: made with the late settings, started
        // now when its settings ask for an automatic start. Its processes
        // run over the host's root, so that root is made first: a request
        // that comes before the start-up method runs finds it.
        if (db != nullptr) {
            (void)PrepareHostLanguageRoot(db);
            // The published methods are known, and the SOAP handler ready
            // for the server to register, before the server answers.
            // Reading the methods' prototypes tokenizes their code: the
            // language is made first (once; the start-up method uses it).
            (void)SetUpApplicationLanguage();
            Soap_InitProcInfoManager(db);
            soap_InstallServer();
            SetWebLanguageRootGetter(&GetHostLanguageRoot);
            SetWebServerProgramVersion(progvers);
            InitHostWebServer(db, VString());
            // PHP interpreters a crash left behind are stopped (a database
            // that never ran PHP has no folder of theirs).
            VFastCGILauncher::KillGhostProcesses(GetPHPPlaces(false).fPreferencesFolder);
            // The backup settings are read and the scheduler starts; the
            // backup process runs the host's database methods.
            xBackupSetLanguageRootGetter(&GetHostLanguageRoot);
            // The utility process (drops on the application) runs the
            // host's database methods too.
            SetUtilityTaskLanguageRootGetter(&GetHostLanguageRoot);
            InstallUtilityProcessCommands();
            maintenance_DatabaseDidOpen();
            // The server administration data model of the open database.
            V8ZMonitor::StartDataModel(db);
            clientserver_SetAdministrationWindowHooks({&MayAdministerServer, &OpenAdministrationWindow});
            // The machine's sleep parks a remote client's connections.
            VSleepNotifier::RegisterSleepHandler(V8ZClientProcessManager::Get());
            // The request log of the database, in its Logs folder (made
            // when the log starts): started and stopped by the database
            // parameter (45) and the administration.
            {
                VString logs;
                GetLogFolder(Get8ZApplicationFolderDatabase(), logs);
                auto logger = std::make_unique<VRequestLogger>(db, logs);
                clientserver_SetRequestLogger(logger.get());
                db->SetRequestLogger(std::move(logger));
            }
            // The controller runs the progress windows and the database's
            // notices; a remote client's also keeps the service connection
            // on which the server's notices come while the client is idle.
            clientserver_StartController(db);
            if (db->IsRemote()) {
                // "auto_register_clients": other clients may call this one
                // under the system's login name from the start.
                if (db->AutoRegistersClients())
                    (void)VClientToClientRemote::Get()->Register(nullptr, false);   // else not registered
            }
        }
        DisplayErrorDialog(nullptr);
        // A remote client that cannot reach its server, has its login
        // refused, or gets no database from it, fails the run as a local
        // one that cannot open its database does.
        if (db == nullptr && !openTools && (params->GetStructureFile() != nullptr || params->IsRemote()) &&
            !app->HasNextStartupParameters())
            app->SetExitStatus(kExitStatus_CannotOpenDatabase);
        const bool centreShown = MSC_Verify::GetCurrent() != nullptr;
        if ((db == nullptr && !centreShown && !params->GetStayWithoutDatabase()) ||
            (app->IsHeadLess() && db == nullptr))
            quitRequest = true;
        if (!quitRequest && db != nullptr && serve_IsServing()) {
            // A server runs its On Server Startup, then serves until the
            // application quits (SIGTERM, or a quit from a method). One
            // whose users it cannot check as they are given does not start.
            const bool usersChecked = serve_CheckUsers(db);
            if (usersChecked && !params->GetSkipOnStartup())
                (void)RunHostDatabaseMethod(db, kServeStartupMethod);
            if (!usersChecked) {
                app->SetExitStatus(kExitStatus_CannotOpenDatabase);
                app->QuitAsynchronously(nullptr);
            } else if (serve_Start(db, !params->GetSkipOnStartup())) {
                // The commands that come to this process (the quit an
                // interrupt posts) go on to the application.
                while (!app->IsQuitting() && !(inTask->GetTask() != nullptr && inTask->GetTask()->IsDying())) {
                    V8ZCommand command;
                    if (RetainNext8ZEvent(100, command))
                        (void)app->Process8ZCommand(command);
                }
            } else {
                app->SetExitStatus(kExitStatus_StartupFailed);
                app->QuitAsynchronously(nullptr);
            }
        } else if (!quitRequest) {
            if (db == nullptr) {
                UserModeWithoutDatabase();   // the environment without a database
            } else {
                // The Application-mode window is the base window of the
                // process's stack (not headless, where nobody sees it).
                if (GetUserModeWindow().IsNull() && inTask->GetLanguageContext() != nullptr && !app->IsHeadLess()) {
                    const VWindow window = CreateUserModeWindow();
                    if (!window.IsNull()) {
                        if (VRefPtr<VWindowStack> stack = AdoptRef(RetainProcessWindowStack(processid())))
                            stack->SetBaseWindow(window, VString(), false, nullptr);
                        SetUserModeWindow(window);
                    }
                }
                bool menus = okgoodbar();   // a usable custom menu bar: the application environment
                // The start dialog of the custom menus, unless headless or
                // the database's settings turn it off.
                auto splashSetting = [db]() {
                    VPreferences* settings = db->GetDatabaseSettings();
                    return settings == nullptr || settings->GetValue(SettingsUser::splash_screen);
                };
                bool splash = !app->IsHeadLess() && splashSetting();
                if (params->GetSkipOnStartup())
                    db->SetStartupStatus(kStartupMethod_Skipped);
                else
                    (void)CallStartup(db);
                // The closing sets quitglobal (IsQuitting) and posts 'cALP':
                // either ends the loop, so the process reaches its end.
                while (!app->IsQuitting()) {
                    if (menus && okgoodbar()) {
                        // The first menu bar, unless the process has one.
                        (void)InstallDesignMenuBarIfNone(db, 1, processid());
                        usemenu(false, splash);
                        menus = false;   // the choice is dropped: what comes next is the User environment
                        if (finuse && !OKUserMode())
                            break;
                    } else if (OKUserMode()) {
                        bool test = false;
                        UserModeWithDatabase(&test);
                        menus = test && okgoodbar();
                        // Back from the User environment: the start dialog
                        // shows unless the application leaves Design mode
                        // by itself.
                        const bool exitDesign = app->GetPreferences() != nullptr &&
                                                app->GetPreferences()->GetValue(Prefs8Z::automatic_exit_design);
                        splash = !app->IsHeadLess() && (splashSetting() || !exitDesign);
                    } else if (okstruct()) {
                        // The development application: the Design environment
                        // stands in for an interface of the database's own
                        // until Run > Test Application asks for its menus.
                        if (!DesignModeLoop())
                            break;
                        menus = okgoodbar();
                        const bool exitDesign = app->GetPreferences() != nullptr &&
                                                app->GetPreferences()->GetValue(Prefs8Z::automatic_exit_design);
                        splash = !app->IsHeadLess() && (splashSetting() || !exitDesign);
                    } else {
                        app->QuitAsynchronously(nullptr);   // neither Design nor User mode may run
                        break;
                    }
                }
            }
        }
    } else if (app != nullptr) {
        app->QuitAsynchronously(nullptr);
    }
    // The end of the round: wait until the closing lets this process die.
    quit = true;
    SetUserModeWindow(VWindow());
    peutquit = true;
    VTaskMgr::WakeUpSystemEventPolling();
    while (!okkillpremieretache && !(inTask->GetTask() != nullptr && inTask->GetTask()->IsDying()))
        (void)VTask::WaitAndExecuteMessages(17);
}

void ferme()
{
    // The exit method, the processes asked to end (and aborted when they do
    // not), then the database: see V8ZAppClosing.h.
    // A registration for calls from other clients ends with the polling
    // process, which leaves once the application quits; the server forgets
    // the name when the client goes.
    clientserver_StopController();
    // A compile running on its own task stops before the database closes.
    if (gDatabase_application != nullptr)
        gDatabase_application->KillCompilerTask();
    // A served database's clients are told and given a moment to leave
    // before it closes.
    serve_Stop();
    (void)CloseApplicationDatabase();
    // One more pass lets the scheduler forget the processes that ended, so
    // that a restart can start the first process again under its number.
    scanprocess(false, true);
}

}  // namespace ovak
