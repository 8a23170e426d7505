// The host database object and its opening. The opening runs one ordered
// chain of steps (project set-up, engine base, parameters record,
// conversion check, settings, constants, structure version, table proxies,
// database name check, data file, plug-ins, components, late steps) that
// stops at the first failure; the object undoes what was built when it is
// destroyed. The maintenance tools open a binary structure with a shorter
// chain of their own.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "database/V8ZDatabase_engine.h"
#include "opening/V8ZHostDatabase.h"
#include "opening/VDatabaseStartupParameters.h"
#include "opening/host/IRequestLogControl.h"
#include "opening/host/detail/V8ZMaintenanceStatus.h"
#include "opening/host/V8ZOpeningSettings.h"
#include "platform/core/VFile.h"
#include "platform/core/VTime.h"
#include "platform/core/VUUID.h"
#include "platform/core/VValueBag.h"
#include "platform/network/VSMTPTransporter.h"
#include "platform/core/VRefPtr.h"

class V8ZTokens;
class VDBLanguageContext;
class VDBLanguageRoot_compiled;

class ACompiler;

namespace ovak {

class CPseudoResDB8Z;
class GenericDataTools;
class V8ZConstantsManager;
class V8ZLocalizationManager;
class IDatabaseMethods;
class VResourceFolderNotificationManager;

// The host database is the database over the engine base its opening
// opened: processes reach its tables through their database contexts.
// Thread rule: made and used by the first process (main-thread scheduler
// turns); the engine side (proxies, base) follows V8ZDatabase_engine's rule.
class V8ZDatabase_application : public V8ZDatabase_engine {
public:
    V8ZDatabase_application(VFile* inStructure, VFile* inData, bool inIsProject, bool inHasMenuBar);
    ~V8ZDatabase_application() override;

    // The host's code may be debugged when the user belongs to the design
    // access group of the database's security manager (the check the
    // security layer installs; none installed, or no security manager: no).
    bool IsDebuggerAllowed(int32_t inCodeID) const override;
    using DebuggerAccessCheck = bool (*)(const V8ZDatabase_application* inDatabase);
    static void SetDebuggerAccessCheck(DebuggerAccessCheck inCheck);

    VFile* GetStructureFile() const override { return fStructure.Get(); }
    VFile* GetDataFile() const { return fData.Get(); }
    // The name of the structure, with or without its extension.
    void GetName(VString& outName, bool inWithoutExtension) const override;
    // True when the project holds a non-empty menu bar list ("menus.json").
    bool HasMenuBar() const { return fHasMenuBar; }
    bool IsHostDatabaseRemote() const { return fRemote; }
    bool IsRemote() const override { return fRemote; }
    // Set while a remote database is cut off from its server: requests to
    // the server stop, and so do writes of preference records.
    bool IsCutOffFromServer() const { return fCutOffFromServer.load(); }
    void SetCutOffFromServer(bool inCutOff) { fCutOffFromServer.store(inCutOff); }
    void SetRemote(bool inRemote) { fRemote = inRemote; }
    // What a remote client's server announced of its SQL and source-control
    // servers (false until it does).
    void SetRemoteSQLServerIsRunning(bool inRunning) { fRemoteSQLServerRunning.store(inRunning); }
    bool IsRemoteSQLServerRunning() const { return fRemoteSQLServerRunning.load(); }
    void SetRemoteSourceControlServerIsRunning(bool inRunning) { fRemoteSourceControlRunning.store(inRunning); }
    bool IsRemoteSourceControlServerRunning() const { return fRemoteSourceControlRunning.load(); }
    void SetStructureFile(VFile* inStructure) { fStructure = inStructure; }
    void SetOpenedForTools(bool inForTools) { fOpenedForTools = inForTools; }
    bool GetOpenedForTools() const { return fOpenedForTools; }

    // A client's view of its server, from the server information bag the
    // connection answered (kept, retained): server time minus local time in
    // milliseconds, whether the byte orders differ, the names and UUIDs of
    // the served database. Empty or null on a local database.
    void _SetServerInformation(VValueBag* inInfo);
    VValueBag* GetServerInformation() const { return fServerInfo.Get(); }
    int64_t GetServerTimeDelta() const { return fServerTimeDelta; }
    bool ClientNeedsByteSwap() const { return !fServerByteOrderEqual; }
    const VUUID& GetDatabaseUUID() const { return fDatabaseUUID; }
    const VUUID& GetServerUserUUID() const { return fServerUserUUID; }

    // The alias the application's user goes by. A new alias is written into
    // the identification of the caller's engine context (the language
    // context given, else the current process's), so that its locks name
    // it; the same alias again (exact comparison) changes nothing.
    VString GetUserAlias() const override;

    // Access to design objects: whether the token's user (else the current
    // one) belongs to the object's access group (inGroup); every user passes
    // group 0 and a database whose users are not loaded.
    bool IsObjectVisible(uint32_t inKind, int32_t inID, int32_t inGroup, VSecurityToken* inToken) const override;
    bool IsObjectViewable(uint32_t inKind, int32_t inID, int32_t inGroup, VSecurityToken* inToken) const override;
    bool IsObjectEditable(uint32_t inKind, int32_t inID, int32_t inGroup, VSecurityToken* inToken) const override;
    bool IsObjectDeletable(uint32_t inKind, int32_t inID, int32_t inGroup, VSecurityToken* inToken) const override;
    // Whether the current user may write styled documents (the group of
    // access granter 12000) and view spreadsheets (granter 13000); a remote
    // database answers what its server said (InitRemote...), false until then.
    bool HasWriteRights() const;
    bool HasViewRights() const;
    void InitRemoteWriteRights(bool inRights);
    void InitRemoteViewRights(bool inRights);
    void SetUserAlias(const VString& inAlias, VDBLanguageContext* inCaller = nullptr);

    // What a client keeps of its server: the resolved address, the server's
    // version word, the connection that processes without their own share
    // (held by one request at a time between Retain and Release), this
    // client's UUID (made once) and the flag a transport failure sets, after
    // which no request is written any more.
    const VString& GetRemoteServerAddress() const { return fRemoteServerAddress; }
    void SetRemoteServerAddress(const VString& inAddress) { fRemoteServerAddress = inAddress; }
    uint32_t GetServerVersion() const { return fServerVersion.load(); }
    void SetServerVersion(uint32_t inVersion) { fServerVersion.store(inVersion); }
    void SetSharedConnection(void* inConnection) { fSharedConnection.store(inConnection); }
    void* GetSharedConnection() const { return fSharedConnection.load(); }
    void* RetainSharedConnection();
    void ReleaseSharedConnection();
    const VUUID& GetClientUUID();
    bool HasNetworkFatalError() const { return fNetworkFatalError.load(); }
    void SetNetworkFatalError(bool inFatal) { fNetworkFatalError.store(inFatal); }
    const VUUID& GetContextUUID() const { return fContextUUID; }
    const VString& GetRemoteStructureFileName() const { return fRemoteStructureName; }
    const VString& GetRemoteDataFileName() const { return fRemoteDataName; }
    const VString& GetRemoteDatabaseName() const { return fRemoteDatabaseName; }

    void SetStartupStatus(EStartupMethodStatus inStatus) { fStartupStatus = inStatus; }
    EStartupMethodStatus GetStartupStatus() const { return fStartupStatus; }
    // Nested: each true adds one, each false takes one away.
    void SetProcessOneIsBusy(bool inBusy) { fProcessOneBusy += inBusy ? 1 : -1; }
    bool IsProcessOneBusy() const { return fProcessOneBusy > 0; }
    bool AreAllTriggersEnabled() const { return fAllTriggersEnabled; }
    void EnableAllTriggers(bool inEnable) { fAllTriggersEnabled = inEnable; }

    // 1 after construction, 2 while the opening runs, 0 once open; the
    // first time it is open, the time is recorded as its opening time.
    int32_t GetOpenStatus() const { return fOpenStatus; }
    void SetOpenStatus(int32_t inStatus)
    {
        fOpenStatus = inStatus;
        int64_t unset = 0;
        if (inStatus == 0)
            (void)fOpeningStamp.compare_exchange_strong(unset, VTime::Now().GetStamp());
    }
    // When the database was opened (a null time before that); outUptime
    // (may be null): the time since, cleared before it opened. Any task.
    void GetOpeningTime(VTime& outTime, VDuration* outUptime) const;
    // The start-up parameters the database was opened with (retained).
    VDatabaseStartupParameters* GetStartupParameters() const { return fParams.Get(); }
    // The client/server request log of the database (owned; made when the
    // database opens, null before).
    void SetRequestLogger(std::unique_ptr<IRequestLogControl> inLogger) { fRequestLogger = std::move(inLogger); }
    IRequestLogControl* GetRequestLogger() const { return fRequestLogger.get(); }
    // The log of the mail the database's methods send (off until the
    // administration starts it with the request log).
    VSMTPLog& GetSMTPLog() const { return *fSMTPLog; }
    void SetStartupParameters(VDatabaseStartupParameters* inParams) { fParams = inParams; }
    // The parameters record ("PR8Z") the database opened with.
    const std::vector<uint8_t>& GetParamRecord() const { return fParamRecord; }
    void SetParamRecord(std::vector<uint8_t> inRecord) { fParamRecord = std::move(inRecord); }
    // The settings layers and the most specific of them.
    VOpeningSettings& GetSettings() { return fSettings; }
    VPreferences* GetDatabaseSettings() const override { return fSettings.GetDatabaseSettings(); }

    // The resource folder notification manager of a remote database (null
    // for a local one); a remote opening attaches it (retained).
    VResourceFolderNotificationManager* GetResourceFolderNotificationManager() const;
    void SetResourceFolderNotificationManager(VResourceFolderNotificationManager* inManager);
    void SetDataFile(VFile* inData) { fData = inData; }
    void SetHasMenuBar(bool inHasMenuBar) { fHasMenuBar = inHasMenuBar; }
    bool IsCompiledMode() const { return fCompiledMode; }
    // The status of the last verify (1) or compact (2) and its time, from
    // the latest log of that kind; always 0 (status 0 without a log).
    int32_t GetMaintenanceLastStatusAndDate(E8ZLogKind inKind, VTime& outTime, int32_t& outStatus);
    void SetCompiledMode(bool inCompiled) { fCompiledMode = inCompiled; }
    // The compiled root of a database opened compiled (null: it runs
    // interpreted), shared by the language roots made for it.
    const std::shared_ptr<VDBLanguageRoot_compiled>& GetCompiledRoot() const { return fCompiledRoot; }
    void SetCompiledRoot(std::shared_ptr<VDBLanguageRoot_compiled> inRoot) { fCompiledRoot = std::move(inRoot); }

    // The host database's compiler: made once, when the database does not
    // run compiled code and a compiler library is there; kept until the
    // database closes. Null otherwise.
    ACompiler* GetCompiler() const { return fCompiler; }
    void UpdateCompiler();
    // Stops the compiler's task before the application quits.
    void KillCompilerTask();

    // The engine base the opening made or opened (retained), with the
    // private folder of a project's structure file, removed at the end.
    void _SetEngineBase(CDB8ZBase* inBase, const std::string& inPrivateFolder);
    // The store of a binary structure's resources (owned; closed with the base).
    void _SetResourceStore(CPseudoResContainer* inStore);
    // Whether the structure and the data may be written.
    bool IsDataWritable() const { return fDataWritable; }
    void SetDataWritable(bool inWritable) { fDataWritable = inWritable; }

    // The project object of a project or packed project (the database's
    // own, see _Init_Project): a packed project is first unpacked into a
    // private folder, removed when the database goes, and stays read-only.
    [[nodiscard]] bool _Init_HostProject(const VString& inDatabaseName);
    const std::string& GetUnpackedProjectFolder() const { return fUnpackedFolder; }
    // The project method list, made by the database's repository; it
    // becomes the database's method source (tips, syntax checks, method
    // files of the code descriptors). False when no list was made; a binary
    // structure without a method list resource opens without one.
    [[nodiscard]] bool _Init_MethodList(bool inCompiledMode);
    // The form lists: a project's project forms here and each table's in its
    // proxy, read from the project's form folders (never fails). A binary
    // database loads the "TF8Z" lists its parameters record names, makes and
    // records the missing ones, and takes the forms of the lists of deleted
    // tables into the project list; false when a list cannot be loaded or
    // made.
    [[nodiscard]] bool _Init_FormLists();
    // Once per binary database: the lists' references to form 1 are
    // repaired and byte 87 of the parameters record set to 2. Never fails.
    void _CheckRepairFormID();

    // Grows the parameters record to one table entry per table number of
    // the structure mirror and, with inTakeOrphans (at opening: the form
    // list and method list steps take them back), takes the form list and
    // trigger method of each entry whose table is gone out of it. The
    // record is written back for a local binary database; a project's stays
    // in memory, a client's is the server's; a structure that cannot be
    // written keeps it in memory. False only when the record cannot be
    // edited.
    // New entries get inDefaultOwner as their default owner unless it is 0.
    [[nodiscard]] bool _SynchronizeParamWithTables(int32_t inDefaultOwner, bool inTakeOrphans = false);

    // Brings the table proxies in step with the engine base (see
    // V8ZDatabase_engine) after reading the parameters record again; new
    // tables get their entries in the record (default owner 1), and the
    // compiled code is declared out of date when a table changed or went.
    void SynchronizeFromDB8ZStructure(bool inForce, bool* outChanged) override;

    // A binary database keeps its triggers' method IDs in the parameters
    // record; a project asks its repository.
    int32_t GetTriggerMethodID(VDB8ZTableProxy* inTable) const override;

    // Design-time operations on the database methods (1 to 18) and the
    // table triggers, through the repository, under the design locks of
    // the database. Create answers the ID of the existing or new method (0
    // when none could be made or the lock is held); Delete always answers
    // 0 and sets *outValue to 0. A packed project changes nothing.
    void ReloadDatabaseMethodList();
    // A remote client asks its server to restart with the bag's settings
    // (request 91, through the server connector); with inWithUser the bag
    // names this client as the last user. No bag: the toolbox error 3.
    [[nodiscard]] VError SendRestartServerRequest(VValueBag* inBag, bool inWithUser);
    int32_t CreateDatabaseMethod(short inIndex, V8ZTokens* inTokens);
    int32_t DeleteDatabaseMethod(short inIndex, int32_t* outValue);
    // Rewrites a database method's ID in a resource repository; false for an
    // index outside 1 to 18.
    bool RepairDatabaseMethodID(short inIndex, int32_t inID);
    int32_t CreateTriggerMethod(VDB8ZTableProxy* inTable, V8ZTokens* inTokens);
    int32_t DeleteTrigger(VDB8ZTableProxy* inTable, int32_t* outValue);
    // Deletes the form method of a binary database's form (of the table;
    // none: a project form): its code goes and the form's record no longer
    // names it. False when the form has none, the locks are held, or the
    // database is a project (whose form methods are files of its forms).
    bool DeleteFormMethod(VDB8ZTableProxy* inTable, int32_t inFormID);
    // Stores a table's trigger method ID in the parameters record (binary
    // databases); false for a null proxy or a table past the record.
    bool RepairTriggerMethodID(VDB8ZTableProxy* inTable, int32_t inID);

    // Interface flags kept from the settings by the late opening step
    // (besides the drop flag of the database): fields enterable in dialogs,
    // period and comma in numeric entry, radio buttons grouped by their
    // group (not by name).
    bool AreFieldsEnterableInDialogs() const { return fFieldsEnterableInDialogs; }
    bool UsesPeriodAndCommasInNumerics() const { return fPeriodAndCommasInNumerics; }
    bool UseGroupsForRadioButtons() const { return fUseGroupsForRadioButtons; }
    // Whether the components are told of the host's start-up and exit
    // (setting "execute_host_database_event", read by the late step).
    bool ExecutesHostDatabaseEvents() const { return fExecuteHostDatabaseEvent; }
    void SetExecutesHostDatabaseEvents(bool inOn) { fExecuteHostDatabaseEvent = inOn; }
    // Runs the "onHostDatabaseEvent" method (15) of every component, in
    // load order, with the event as its one long-integer parameter: 1 and 2
    // around the start-up code, 3 and 4 around the exit method. Nothing when
    // the setting is off or no context is given.
    void ExecuteComponentsOnHostDatabaseEvent(VDBLanguageContext* inContext, int32_t inEvent);
    // Reads them (and, for a local database, the choice of the legacy
    // network component) from the database settings.
    void _ReadLateSettings();
    // The "auto_register_clients" setting, kept with the flags above.
    bool AutoRegistersClients() const { return fAutoRegisterClients; }
    // The name this remote client is registered under for calls from other
    // clients (empty: not registered), and the polling period asked with
    // the registration (ticks; 0: none asked). Any task.
    void SetRegisteredClientRef(const VString& inRef)
    {
        std::lock_guard<std::mutex> lock(fRegistrationLock);
        fRegisteredClientRef = inRef;
    }
    VString GetRegisteredClientRef() const
    {
        std::lock_guard<std::mutex> lock(fRegistrationLock);
        return fRegisteredClientRef;
    }
    void SetRegisterPolling(int32_t inTicks) { fRegisterPolling.store(inTicks); }
    int32_t GetRegisterPolling() const { return fRegisterPolling.load(); }

    // The user preferences of the database: a project's user preferences
    // file, a binary database's "preferences v15.8ZPreferences" in its user
    // preferences folder (the older "preferences.8ZPreferences" copied to
    // that name first), in memory without such a folder. A file that cannot
    // be read gives empty preferences and is never written over.
    [[nodiscard]] bool _Init_HostUserPrefs();
    // Writes changed user preferences back to their file; true when nothing
    // needed writing.
    [[nodiscard]] bool _SaveUserPreferences();
    const VFilePath& GetUserPreferencesPath() const { return fUserPrefsFile; }

    // Applies the database settings to the parts that keep a copy of them:
    // the command filter of formulas, the flags kept here, and the
    // scheduler values of this machine. Runs once at the end of the
    // opening, then whenever a settings layer signals a change.
    void _ApplySettings();
    // Connects the change signals of the settings layers to _ApplySettings,
    // delivered in the current task (the one opening the database). The
    // connections go with the database.
    void _ListenToSettings();

    // The named constants its code may use: the built-in dialogs' lists,
    // then the database's own (the "x-8ZK#" groups of the XLIFF files of its
    // resources folder and, with inWithResources, the "8ZK#" resources of its
    // resource store). Replaces the manager a previous opening made. A
    // constant file that does not parse is reported once (logged, its
    // error dropped) and the other files still load; the step never fails.
    [[nodiscard]] bool _Init_Constants(bool inWithResources);
    const V8ZConstantsManager* GetConstantsManager() const override { return fConstants.get(); }
    // The localization of the database's Resources folder (made with the
    // constants; null without the folder).
    V8ZLocalizationManager* GetLocalizationManager() const override { return fConstantsLocalization.Get(); }
    // The strings of a group of the application's localization (the names
    // of the database methods, "DatabaseMethodNames", ...).
    bool GetOrderedStringsOfGroup(const VString& inGroup, std::vector<VString>& outStrings) const override;
    V8ZConstantsManager* GetConstantsManagerForRegistration() { return fConstants.get(); }

    // How many times the compiled code was declared out of date by those
    // operations (the compiler, when one exists, rebuilds it).
    int32_t GetCompiledCodeInvalidations() const { return fCompiledInvalidations; }

protected:
    VFormList* _CreateTableFormList(VDB8ZTableProxy* inProxy) override;

private:
    ACompiler* fCompiler = nullptr;   // one count, released by the compiler hooks
    friend bool ConvertStructureFromOlderVersion(V8ZDatabase_application*, std::vector<uint8_t>&, int32_t);

    void _CloseEngineBase();
    void _ReleaseMethods();
    void _InvalidateCompiledCode();
    bool _IsPackedProject() const;

    bool fRemote = false;
    std::atomic<bool> fCutOffFromServer{false};
    std::atomic<bool> fRemoteSQLServerRunning{false};
    std::atomic<bool> fRemoteSourceControlRunning{false};
    bool fOpenedForTools = false;
    VRefPtr<VValueBag> fServerInfo;
    int64_t fServerTimeDelta = 0;
    bool fServerByteOrderEqual = true;
    VUUID fDatabaseUUID;
    VUUID fServerUserUUID;
    mutable std::mutex fUserAliasLock;
    VString fUserAlias;
    bool fRemoteWriteRights = false;
    bool fRemoteViewRights = false;
    VString fRemoteServerAddress;
    std::atomic<uint32_t> fServerVersion{0};
    std::atomic<void*> fSharedConnection{nullptr};
    std::recursive_mutex fSharedConnectionLock;
    std::once_flag fClientUUIDMade;
    VUUID fClientUUID;
    std::atomic<bool> fNetworkFatalError{false};
    VUUID fContextUUID;
    VString fRemoteStructureName;
    VString fRemoteDataName;
    VString fRemoteDatabaseName;

    std::string fPrivateFolder;
    CPseudoResContainer* fResourceStore = nullptr;
    std::unique_ptr<V8ZConstantsManager> fConstants;
    VRefPtr<V8ZLocalizationManager> fConstantsLocalization;   // the resources folder's XLIFF files
    bool fDataWritable = false;
    VRefPtr<VFile> fStructure;
    VRefPtr<VFile> fData;
    bool fHasMenuBar;
    EStartupMethodStatus fStartupStatus = kStartupMethod_Skipped;
    int32_t fProcessOneBusy = 0;
    bool fAllTriggersEnabled = true;
    int32_t fOpenStatus = 1;
    std::atomic<int64_t> fOpeningStamp{0};   // VTime's stamp; 0: not open yet
    bool fCompiledMode = false;
    std::shared_ptr<VDBLanguageRoot_compiled> fCompiledRoot;
    VRefPtr<VDatabaseStartupParameters> fParams;
    std::unique_ptr<IRequestLogControl> fRequestLogger;
    VRefPtr<VSMTPLog> fSMTPLog = AdoptRef(new VSMTPLog);
    std::vector<uint8_t> fParamRecord;
    // Form lists and trigger methods of deleted tables, taken out of the
    // parameters record and handed back by the opening.
    std::vector<int32_t> fOrphanFormLists;
    std::vector<int32_t> fOrphanTriggers;
    VOpeningSettings fSettings;
    V8ZMaintenanceStatusCache fMaintenanceStatus;

    std::string fUnpackedFolder;
    std::unique_ptr<IDatabaseMethods> fMethodSource;
    int32_t fCompiledInvalidations = 0;
    bool fFieldsEnterableInDialogs = true;
    bool fPeriodAndCommasInNumerics = true;
    bool fUseGroupsForRadioButtons = true;
    bool fExecuteHostDatabaseEvent = false;
    bool fAutoRegisterClients = true;
    mutable std::mutex fRegistrationLock;
    VString fRegisteredClientRef;
    std::atomic<int32_t> fRegisterPolling{0};
    std::unique_ptr<VObject> fSettingsListener;
    VResourceFolderNotificationManager* fResourceFolderManager = nullptr;   // retained
    VFilePath fUserPrefsFile;   // empty: kept in memory only
};

// Gives the value library its answers about the application database and
// the built-in dialogs' database (values/context/VApplicationDatabases.h);
// every application or dialogs database that is made installs them.
void InstallApplicationDatabaseHooks();

// How the opening layer makes and drops the host database's compiler,
// which lives in the compiler layer above it (installed with the compile
// commands).
struct VOpeningCompilerHooks {
    ACompiler* (*fCreate)(V8ZDatabase* inDatabase) = nullptr;   // one count, or null
    void (*fRelease)(ACompiler* inCompiler) = nullptr;
    void (*fKillTask)(ACompiler* inCompiler) = nullptr;
};
void opening_SetCompilerHooks(const VOpeningCompilerHooks& inHooks);

class V8ZDatabase_application_impl {
public:
    // Opens what the parameters name. Returns the database (also kept as
    // gDatabase_application, the returned pointer is not retained for the
    // caller) or null with the reasons on the current task's error stack.
    static V8ZDatabase_application* Open(VDatabaseStartupParameters* inParams, bool inForDesign, bool inFlag);
    // Opens a binary structure for the maintenance tools with the short
    // chain (engine base opened with the tools, parameters record,
    // settings, table proxies). It does not become the host database. The
    // first failing step is reported to the tools as error 8011, kind 11,
    // with its quoted name, and nothing is left on the error stack. Returns
    // the database retained for the caller, or null.
    static V8ZDatabase_application* OpenForTools(VDatabaseStartupParameters* inParams, GenericDataTools* inTools);
    // Lists and repairs the duplicate (type, ID) records of a binary
    // structure's store ("CC8Z" and "FO8Z" renumbered, others deleted, only
    // listed in a read-only store) and reports each to the tools; false
    // when the store is read-only and holds duplicates.
    [[nodiscard]] static bool _CheckResourceDuplicates(CPseudoResDB8Z* inStore, GenericDataTools* inTools);
};

}  // namespace ovak
