// The database object as the structure mirror needs it: an open database
// (host or component) with its engine base, its table proxies by number,
// its table form lists, its localized field-type names and the critical
// section that guards the proxies' field records. The neutral answers here
// are those of a database without structure; the databases that have one
// override them (V8ZDatabase_engine keeps proxies over an engine base).
#pragma once

#include <cstddef>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "prefs/V8ZPrefsEnums.h"
#include "database/V8ZDatabaseAccess.h"
#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "platform/core/VCriticalSection.h"
#include "platform/core/VRefPtr.h"

class VVirtualStructure;
template <int N>
struct champvar_template;
class VDBLanguageContext;
class VFormContext;
class VFormObject;
class VScriptRef;
struct obj;

namespace ovak {

class CDB8ZBase;
class VDB8ZTableProxy;
class VFormList;
class V8ZPluginList;
struct V8ZPluginInfo;
class V8ZConstantsManager;
class VMethodInfo;
class V8ZLocalizationManager;
class VSecurityToken;
class CPseudoResContainer;
class IDBResourceStore;
class VFilePath;
class VFile;
class VFolder;
class V8ZProject;
class VDBMethodRepository;
class VMethodList;
class V8ZUserLockManager;
class VJSONObject;
class VDB8ZTableProxy;
class VFileSystemNamespace;
class VPreferences;
struct runtime8zLink;
class VValueBag;
template <class A1, class A2>
class VSignalT_2;

// How a database holding both source and compiled code opened last time.
constexpr ECompilerLastOpeningMode kLastOpeningMode_Interpreted = ECompilerLastOpeningMode(0);
constexpr ECompilerLastOpeningMode kLastOpeningMode_Compiled = ECompilerLastOpeningMode(1);

// Thread rule: shared by every process; the proxy table is changed only by
// the structure synchronisation, under GetCriticalSection().
class V8ZDatabase : public VObject, public IRefCountable {
public:
    // Once a database exists, the language reaches names, the interpreter
    // fields, tables and databases, and the value library its database
    // questions through the database layer's answers, which the constructor
    // installs.
    V8ZDatabase();
    ~V8ZDatabase() override;

    // A number no other database object of the run has: one made where a
    // freed one lay is told apart from it by this, not by its address.
    uint64_t GetInstanceSerial() const { return fInstanceSerial; }

    virtual CDB8ZBase* GetDB8ZBase() const { return nullptr; }
    virtual bool IsProject() const { return false; }
    virtual bool IsRemote() const { return false; }

    // Table proxies by number (1-based); null for none.
    virtual VDB8ZTableProxy* GetCritHandle(short inTable) const { return nullptr; }
    virtual short GetLastTableNo() const { return 0; }
    virtual short GetNextTableNo(short inTable) const { return 0; }
    // The first table, in number order, whose name equals inName (names
    // compared without regard to case and accents); 0 when none.
    virtual short FindTableNoByName(const VString& inName) const;
    // The same by the titles of the virtual structure; a name that no
    // title matches, or a database without titles, by the names themselves
    // when inFallBack is set, else 0.
    virtual short FindTableNoByVirtualName(const VString& inName, bool inFallBack) const;
    // The form list of a table (the one its proxy holds).
    virtual VFormList* GetTableFormList(VDB8ZTableProxy* inTable) const;
    // One of the database's two virtual structures (titles of tables and
    // fields; false: the one shown to users). Null when it keeps none.
    virtual ::VVirtualStructure* GetVirtualStructure(bool inSecond) const { return nullptr; }

    // The strings of a localization group, in order ("FieldType" gives the
    // names of the field types); false when the group cannot be read.
    virtual bool GetOrderedStringsOfGroup(const VString& inGroup, std::vector<VString>& outStrings) const
    {
        outStrings.clear();
        return false;
    }

    // What the tokenizer asks of the database it parses for.
    // Read from the database settings (V8ZDatabaseSettings.cpp; the keys
    // come from V8ZDatabaseSettingKeys.h). Object syntax: the setting
    // "accept_dot_syntax" when a layer holds it, else a structure version
    // above 22; a database without settings keeps object syntax on.
    virtual bool WithDotSyntax() const;
    // "store_unicode_tokens" (true without settings).
    virtual bool WithUnicodeTokens() const;
    // The plug-ins of the database: the list the opening gives it (shared
    // with whoever else holds it), counted and reached by position from 1.
    // ReleasePlugins lets the components, from the last to the first, and
    // then the database drop theirs.
    virtual const V8ZPluginList* GetPluginList() const { return fPlugins.get(); }
    void SetPluginList(std::shared_ptr<V8ZPluginList> inList) { fPlugins = std::move(inList); }
    int32_t CountPlugins() const;
    const V8ZPluginInfo* GetNthPlugin(int32_t inIndex) const;
    void ReleasePlugins();
    virtual const V8ZConstantsManager* GetConstantsManager() const { return nullptr; }
    // A project method that may run, retained; null when none: the
    // database's own method of that name (GetMethodIDFromName and
    // RetainMethodInfo), else the first component, in load order, that
    // exports one (V8ZDatabaseComponents.cpp).
    virtual VMethodInfo* RetainRunnableMethodInfo(const VString& inName) const;
    // The own method of that name only when it is exported, retained.
    virtual VMethodInfo* RetainExportedMethodInfo(const VString& inName) const;
    // The first component's exported method of that name, retained.
    VMethodInfo* RetainComponentExportedMethodInfo(const VString& inName) const;

    // What the code descriptors ask of their database: its identifier, its
    // project methods by ID and name, the method IDs of its database methods
    // and triggers, its project forms, edit rights and localized strings.
    // Neutral here (no method, no form, no right); the databases with a
    // repository override them.
    virtual void GetID(VString& outID) const { outID.Clear(); }
    // The database's name, without the structure file's extension when asked.
    virtual void GetName(VString& outName, bool inWithoutExtension) const { outName.Clear(); }
    // The alias the application's user goes by (the host's for a
    // component), which the engine contexts of its processes carry so that
    // a lock names it; empty when none.
    virtual VString GetUserAlias() const { return VString(); }
    // Here: the project method list's (V8ZDatabaseProject.cpp).
    virtual VMethodInfo* RetainMethodInfo(int32_t inMethodID) const;
    // -1 without method list, 0 when no method has that name.
    virtual int32_t GetMethodIDFromName(const VString& inName) const;
    // Here: the repository's (0 without one).
    virtual int32_t GetDatabaseMethodID(short inKind) const;
    virtual int32_t GetTriggerMethodID(VDB8ZTableProxy* inTable) const;
    // Here: the list given to SetProjectFormList.
    virtual VFormList* GetProjectFormList() const { return fProjectFormList; }
    // Whether a user may see, view, edit or delete a design object (its
    // kind and ID) guarded by an access group (inGroup): the token's user,
    // or the current one without token. None here; the host asks its users.
    virtual bool IsObjectVisible(uint32_t inKind, int32_t inID, int32_t inGroup, VSecurityToken* inToken) const
    {
        return false;
    }
    virtual bool IsObjectViewable(uint32_t inKind, int32_t inID, int32_t inGroup, VSecurityToken* inToken) const
    {
        return false;
    }
    virtual bool IsObjectEditable(uint32_t inKind, int32_t inID, int32_t inGroup, VSecurityToken* inToken) const
    {
        return false;
    }
    virtual bool IsObjectDeletable(uint32_t inKind, int32_t inID, int32_t inGroup, VSecurityToken* inToken) const
    {
        return false;
    }
    virtual V8ZLocalizationManager* GetLocalizationManager() const { return nullptr; }
    // The localized strings of the database's localization manager: a
    // string of a numbered list, and a string by key; false when the
    // database has no manager (here) or the manager has no such string.
    virtual bool LocalizeStrSharpCode(int inList, int inIndex, VString& outText) const { return false; }
    virtual bool LocalizeStringWithKey(const VString& inKey, VString& outText) const { return false; }
    // The loaded component databases, in load order (not retained).
    virtual void GetComponents(std::vector<V8ZDatabase*>& outComponents) const;

    // Components (V8ZDatabaseComponents.cpp). A component's index is its
    // position plus one. GetComponent finds the first whose file name, or
    // name without its extension, equals the given one (toolbox default
    // comparison); GetNthComponent gives null
    // outside 1 to the count. _AddLoadedComponent appends an opened
    // component (retained) and fails for a name already loaded;
    // _UnloadComponents releases them from the last to the first.
    V8ZDatabase* GetComponent(const VString& inName) const;
    V8ZDatabase* GetNthComponent(int32_t inIndex) const;
    int32_t CountComponents() const { return int32_t(fComponents.size()); }
    [[nodiscard]] bool _AddLoadedComponent(V8ZDatabase* inComponent);
    void _UnloadComponents();

    // Loading components from a folder (V8ZDatabaseComponentLoading.cpp).
    // The opener of a component database (installed by the layer that owns
    // component databases) gives the opened database with one reference,
    // or null when it cannot open; inIndex is the index it will have.
    using ComponentOpener = V8ZDatabase* (*)(V8ZDatabase* inHost, int32_t inKind, const VFilePath& inFile,
                                             int32_t inIndex);
    static void SetComponentOpener(ComponentOpener inOpener);
    static ComponentOpener GetComponentOpener();
    // True for a component database loaded beside its host.
    virtual bool IsComponent() const { return false; }
    // Whether the debugger may stop in the database's code of that
    // identifier: never here (the built-in dialogs' database among them).
    virtual bool IsDebuggerAllowed(int32_t /*inCodeID*/) const { return false; }
    // Loads every loose structure (".8ZB", ".8ZC"), project (".8ZProject")
    // and packed project (".8ZZ") file of the folder, in name order, then
    // at most one file of each ".8zbase" package (a packed project, else the
    // preferred structure kind (compiled for a compiled database), else the
    // other, else a project file of its "Project" subfolder). Components of
    // an internal folder get unrestricted access to their host. Failures
    // are reported on the error stack and do not stop the scan.
    void _LoadComponents(int32_t inKind, const VFilePath& inFolder, bool inInternalFolder);
    // One file: false for a duplicate name (error 11 of "8zcm" with
    // "db_name" when the duplicate came from the same folder kind, silent
    // otherwise) or when the component cannot open (-10510 with
    // "component_name"); true, loading nothing, for a file already loaded.
    [[nodiscard]] bool _LoadOneComponent(int32_t inKind, const VFilePath& inFile, bool inInternalFolder);
    // What a component remembers of its loading.
    int32_t GetComponentFolderKind() const { return fComponentKind; }
    VFilePath GetComponentFile() const;
    bool IsUnrestrictedAccessToHostFromCommands() const { return fUnrestrictedHostAccess; }
    void SetUnrestrictedAccessToHostFromCommands(bool inAllowed) { fUnrestrictedHostAccess = inAllowed; }
    void SetCompiled(bool inCompiled) { fCompiled = inCompiled; }
    bool IsCompiled() const { return fCompiled; }

    // Project method patches: a project method name bound to a native
    // handler, consulted before a project method of that name runs. A null
    // handler removes the name. Names are compared exactly.
    using ProjectMethodPatch = void (*)(runtime8zLink* ioLink);
    void RegisterProjectMethodPatch(const VString& inName, ProjectMethodPatch inHandler);
    ProjectMethodPatch GetProjectMethodPatch(const VString& inName) const;

    // Guards the field records of the table proxies.
    VCriticalSection& GetCriticalSection() const { return fCriticalSection; }

    // The first container of the database's resource chain, where the
    // parameters block lives (not retained; null without resources).
    virtual CPseudoResContainer* GetFirstResourceContainer() const { return fFirstContainer; }
    // The same store as this folder reads and writes it.
    IDBResourceStore* GetFirstResourceStore() const { return fFirstStore; }
    // The container's class implements the store interface: the caller,
    // which knows it, gives both views at once.
    template <class Container>
    void SetFirstResourceContainer(Container* inContainer)
    {
        fFirstContainer = inContainer;
        fFirstStore = inContainer;
    }
    void SetFirstResourceContainer(std::nullptr_t)
    {
        fFirstContainer = nullptr;
        fFirstStore = nullptr;
    }
    // True when the structure (its resources or project) may be written.
    bool IsStructureWritable() const { return fStructureWritable; }
    void SetStructureWritable(bool inWritable) { fStructureWritable = inWritable; }

    // The parameters block "PR8Z" (V8ZDatabaseParameters.cpp). The block is
    // empty until loaded. ReloadParam reads ID 0 from the first container
    // and checks it, only when the structure may be written. _CheckPR8Z
    // repairs a damaged block from ID 1 with the user's consent. _WriteParam
    // keeps the stored block as ID 1 and writes the live one as ID 0; a
    // block damaged in memory is never written. Edits: BeginEditParam takes
    // the database's parameters lock (null when another task holds it),
    // reloads and gives the block to change in place; EndEditParam writes
    // it when asked and gives the lock back.
    const std::vector<uint8_t>& GetParamBlock() const { return fParam; }
    void SetParamBlock(std::vector<uint8_t> inBlock) { fParam = std::move(inBlock); }
    void ReloadParam();
    [[nodiscard]] bool _CheckPR8Z();
    [[nodiscard]] bool _WriteParam();
    std::vector<uint8_t>* BeginEditParam();
    [[nodiscard]] bool EndEditParam(bool inWrite);

    // Cuts a final ".8ZB" (structure) or, failing that, ".8ZC" (compiled
    // structure) from a file name.
    static void _RemoveStructureExtension(VString& ioName);

    // ---- named file-system roots through which the language's paths
    // resolve ("/DATA/export.txt"). The namespace is made on first use; a
    // name it does not hold is looked up in its parent (the application's
    // roots, given to _Init_FileSystems). Registering a name again replaces
    // its folder; false for an invalid name or folder.
    VFileSystemNamespace* GetFileSystemNamespace() const;
    [[nodiscard]] bool RegisterFileSystemRoot(const VString& inName, const VFilePath& inFolder);
    // The roots of a binary database: "PROJECT" and "PACKAGE" the folder of
    // the structure file, "RESOURCES" and "SOURCES" its "Resources"
    // subfolder, "LOGS" the log folder and "DATA" the folder of the data
    // file (each only when its path is valid). False when the structure
    // file's path is invalid or a root cannot be registered.
    [[nodiscard]] bool _Init_FileSystems(const VFilePath& inStructureFile, const VFilePath& inLogFolder,
                                         const VFilePath& inDataFile, VFileSystemNamespace* inApplicationRoots);

    // ---- extra properties of the structure (V8ZDatabaseSettings.cpp): the
    // engine's bag retained (null without base), a copy (an empty bag
    // without base or bag), and a new bag handed to the engine (false
    // without base or bag, or when the engine refuses it).
    VValueBag* RetainExtraProperties() const;
    VValueBag* CopyExtraProperties() const;
    [[nodiscard]] bool SetExtraProperties(const VValueBag* inBag);
    // "journal_file_enabled" of the "journal_file" element.
    [[nodiscard]] bool SetStructJournalFlagEnabled(bool inEnabled);
    bool GetStructJournalFlagEnabled() const;
    // "structure_opener" of the extra properties (its default without base).
    bool IsStructureFileOpener() const;
    // The database type of an extra-properties bag (null: every key's
    // default): 0 source without valid compiled code, 1 compiled code only
    // (or neither), 2 both, in the stored last opening mode. Compiled code
    // is valid when "intel64_code_stamp" is not 0 and equals
    // "source_code_stamp". outMode, when given, gets the mode to open in.
    static int32_t GetDatabaseTypeFromBag(const VValueBag* inBag, ECompilerLastOpeningMode* outMode);
    // The type of this database's structure bag.
    int32_t GetType() const;
    // "last_opening_mode" of the structure bag: written only when it
    // changes, on a copy handed back to the engine.
    [[nodiscard]] bool SetLastOpeningMode(ECompilerLastOpeningMode inMode);
    ECompilerLastOpeningMode GetLastOpeningMode() const;
    // ---- settings (V8ZDatabaseSettings.cpp): the most specific layer of
    // the database settings (null: none; a database that keeps its layers
    // elsewhere overrides it), and the readers over it.
    virtual VPreferences* GetDatabaseSettings() const { return fSettings; }
    // Retains the new layer and releases the previous one.
    void SetDatabaseSettings(VPreferences* inSettings);
    // "allow_nested_transactions"; false without settings.
    bool AreMultiLevelTransactionsAllowed() const;
    // "allow_json_dates" when settings and a parameters block exist, else false.
    bool WithJSONDate() const;
    // "unicode_mode" (true without settings).
    bool WithUnicodeLanguageAtNextRelaunch() const;
    // "unicode_mode" as it was when the settings were made
    // (InitDatabaseSettings of the opening), and its caching then.
    bool WithUnicodeLanguage() const { return fUnicodeMode; }
    void _CacheUnicodeMode() { fUnicodeMode = WithUnicodeLanguageAtNextRelaunch(); }
    // "prevent_drop_not_coming_from_8z" as the opening last read it (false
    // until then): form objects then take only this application's own
    // drags of form objects.
    bool PreventsForeignDrops() const { return fPreventForeignDrops; }
    void _CachePreventForeignDrops(bool inOn) { fPreventForeignDrops = inOn; }
    // The user's preferences of this database: an empty layer made at
    // opening and filled by the opening chain.
    [[nodiscard]] bool _Init_UserPrefs();
    VPreferences* GetUserPreferences() const { return fUserPrefs; }
    // Replaces the user preferences (retained; null: none).
    void _SetUserPreferences(VPreferences* inPrefs);
    // The settings' "publication_name" when not empty (true), else the
    // database's name without extension (false).
    bool GetPublishingName(VString& outName) const;
        void SetTimeAsMillisecondsInJSON(bool inMilliseconds) { fTimeAsMillisecondsInJSON = inMilliseconds; }
    bool GetTimeAsMillisecondsInJSON() const { return fTimeAsMillisecondsInJSON; }
    // A three-state value of the database that the language reads and sets
    // (0 at start; anything but 0 and 1 is kept as 2).
    int32_t GetThreeStateValue() const { return fThreeStateValue; }
    void SetThreeStateValue(int32_t inValue) { fThreeStateValue = (inValue == 0 || inValue == 1) ? inValue : 2; }

    // ---- named signals of the database: a posted two-argument signal per
    // name. CreateSignalMail keeps an existing one; PostSignalMail triggers
    // the signal named by the bag's "kind" (a bag without one, or whose kind
    // has no signal, is dropped) and gives the number of deliveries.
    using SignalMail = VSignalT_2<V8ZDatabase*, VRefPtr<VValueBag>>;
    SignalMail* CreateSignalMail(const VString& inName);
    SignalMail* GetSignalMail(const VString& inName) const;
    int PostSignalMail(VValueBag* inBag);

    // ---- execution entry points (V8ZDatabaseExecution.cpp): the one way
    // forms, error handling and the opening run code of this database. Each
    // builds what its run needs and hands it to the language context
    // through the installed code runner (VDatabaseCodeRunner.h). Cells:
    // cell 0 receives the result, cells 1 to inCount the parameters (null
    // cells: no parameter, the result is dropped).
    // An object method for a form event: its integer result in *outResult
    // (0 when it sets none) and in the script reference; gives the run's code.
    int32_t ExecuteScript(VFormObject* inObject, VScriptRef* inScript, int32_t inEvent, int32_t* outResult);
    int32_t ExecuteFormMethod(VFormContext* inForm, VScriptRef* inScript, int32_t inEvent, VFormObject* inObject);
    // Runs the process's error-handling method for inError with the error
    // variables set; it is never re-entered while it runs, and an error of
    // its own other than abort adds error -10532 naming it.
    void ExecuteOnErrorCallback(VDBLanguageContext* inContext, short inError);
    // The runnable method of that name (own first, then a component's
    // exported one); -10508 naming it when there is none.
    int32_t ExecuteRunnableProjectMethod(VDBLanguageContext* inContext, const VString& inName, int32_t inCount,
                                         champvar_template<256>* ioCells, VDB8ZTableProxy* inTable,
                                         VFormContext* inForm, short inTableNo, int32_t inEvent);
    // The database method of that index (1 to 18); 0 and nothing done when
    // it is not defined.
    int32_t ExecuteDatabaseMethod(VDBLanguageContext* inContext, short inIndex, int32_t inCount,
                                  champvar_template<256>* ioCells);
    // Writes the engine's pending data to the data file (inWait: all of it
    // before returning); nothing without base.
    void FlushData(bool inWait);
    // Whether the database method of that index has code.
    virtual bool IsDatabaseMethodDefined(short inIndex) const;

    // ---- the project, the repository and the design lists
    // (V8ZDatabaseProject.cpp). _Init_Project: a file that is neither a
    // project (".8ZProject") nor a packed project (".8ZZ") is a binary
    // database and succeeds without project; otherwise the project object
    // is made over the file with this database's roots (false, structure
    // not writable, when it cannot be) and the structure is writable
    // exactly when the project is.
    [[nodiscard]] bool _Init_Project(const VFile* inFile);
    V8ZProject* GetProject() const { return fProject; }
    V8ZProject* RetainProject() const;
    // The repository of the database's methods (the method layer makes it
    // at opening: InitDatabaseRepository); null until then.
    VDBMethodRepository* GetRepository() const { return fRepository; }
    // Retains the repository and releases the previous one.
    void SetRepository(VDBMethodRepository* inRepository);
    // Takes ownership of the list and deletes the previous one (nothing
    // happens for the list already held); a project repository edits
    // through it.
    void SetProjectMethodList(VMethodList* inList);
    VMethodList* GetProjectMethodList() const { return fMethodList; }
    void SetProjectFormList(VFormList* inList);
    // The form list of a table (null: the project forms); null when none.
    VFormList* GetFormListOf(VDB8ZTableProxy* inTable) const;
    // The lock table of this database's design objects, made on first use.
    V8ZUserLockManager* GetUserLockManager() const;
    // The language's shared storage object of this database (a shared
    // object with a storage locker of its own), made on first use and kept
    // while the database lives; retained for the caller, null without memory.
    VJSONObject* RetainStorageObject() const;
    // The database's picture manager (the pictures layer's object, known
    // here only by its count), installed when the database opens and held
    // until it closes, so that code running on the database reads it
    // without a lock or a count. A manager replaced while the database is
    // open is set aside, not released, until then: a process that read it
    // before the change may still be using it.
    // Thread rule: any task reads; installing and releasing take their own
    // lock; ReleasePictureManagers runs when no process runs on the
    // database any more (its close, or its destruction), except readers
    // inside a read section (platform/ipc/VReadSections.h), for whom the
    // managers live until they leave it.
    IRefCountable* GetPictureManager() const { return fPictureManager.load(std::memory_order_acquire); }
    // Installs inManager (retained; null leaves none) in place of the
    // current one, which is kept until ReleasePictureManagers.
    void SetPictureManager(IRefCountable* inManager);
    // Releases the current manager and every replaced one.
    void ReleasePictureManagers();
    // Deletes a project method (its catalogue entry, then its code) under a
    // lock on the method, its comment and its list entry; false when the
    // method does not exist, the lock is refused, or its code could not be
    // deleted.
    [[nodiscard]] bool DeleteProjectMethod(int32_t inID);
    // Deletes a form of a table (null: a project form) under a lock on the
    // form and the methods it depends on; false when the form does not
    // exist or the lock is refused; a repository failure is also raised
    // as a language error.
    [[nodiscard]] bool DeleteForm(VDB8ZTableProxy* inTable, int32_t inID);
    // The package folder (the project's, else the structure file's folder)
    // and the resources folder (the project's, else "Resources" beside the
    // structure file, not created), retained; null without either.
    VFolder* RetainPackageFolder() const;
    VFolder* RetainResourcesFolder() const;
    // The structure file (not retained); null here.
    virtual VFile* GetStructureFile() const { return nullptr; }
    // The file that remembers a user's window geometry of a form, in the
    // window bounds folder (a subfolder named after the database for a
    // component): "[tableForm]<table>/<form>.json" or "[projectForm]/<form>.json",
    // names encoded as parts of a method path. The folder is created when
    // missing; null when it cannot be. The caller releases the file.
    VFile* RetainUserGeometryFileForForm(VDB8ZTableProxy* inTable, const VString& inFormName,
                                         const VFilePath& inWindowBoundsFolder) const;

    // ---- forms at run time (V8ZDatabaseForms.cpp). The form resource
    // "FO8Z" of that ID (the user form's, from the next container of the
    // chain, when inUserFormID is not 0) must start with the tag "FORM" in
    // either byte order; the binary form model builds its run-time records
    // into *outRecords: the form's header record, freed with ClearForm.
    // 0, or -5 with null records when the ID is 0, the resource is missing
    // or malformed, or the records cannot be built.
    int32_t LoadFormForRuntime(VDB8ZTableProxy* inTable, int32_t inFormID, int32_t inUserFormID, obj*** outRecords);
    // The project forms listed in "FOV5" (ID 1: 32-bit form IDs) are converted to
    // the current format in order; the first that cannot be read or saved
    // stops the loop. The list is removed afterwards, whatever happened,
    // except when no binary form model is there to convert (the list is
    // kept for a version that can). False only when a form failed.
    [[nodiscard]] bool _ConvertV5Forms();
    // Writes the engine's structure changes (nothing without base).
    void FlushStructure(bool inWait);

private:
    static inline std::atomic<uint64_t> sInstanceSerials{0};
    const uint64_t fInstanceSerial = ++sInstanceSerials;
    bool fUnicodeMode = true;
    bool fPreventForeignDrops = false;
    VPreferences* fUserPrefs = nullptr;   // one reference
    V8ZProject* fProject = nullptr;          // one reference
    VDBMethodRepository* fRepository = nullptr;    // one reference
    VMethodList* fMethodList = nullptr;      // owned
    VFormList* fProjectFormList = nullptr;   // owned
    mutable V8ZUserLockManager* fLockManager = nullptr;   // one reference, made on first use
    mutable std::mutex fLockManagerMutex;
    mutable VJSONObject* fStorageObject = nullptr;   // one reference, made on first use
    std::atomic<IRefCountable*> fPictureManager{nullptr};   // one reference
    std::vector<IRefCountable*> fReplacedPictureManagers;   // one reference each, until the close
    std::mutex fPictureManagerMutex;                        // installing and releasing
    void _ReleaseProject();
    std::map<std::string, SignalMail*> fSignals;   // by UTF-8 name, one reference each
    void _ReleaseSignals();
    bool fTimeAsMillisecondsInJSON = false;
    int32_t fThreeStateValue = 0;
    int32_t fComponentKind = 0;
    std::string fComponentFile;   // full path of the file a component was loaded from
    bool fUnrestrictedHostAccess = false;
    bool fCompiled = false;
    VPreferences* fSettings = nullptr;   // one reference
    void _ReleaseSettings();
    mutable VCriticalSection fCriticalSection;
    std::vector<V8ZDatabase*> fComponents;   // retained, in load order
    std::shared_ptr<V8ZPluginList> fPlugins;
    mutable VFileSystemNamespace* fFileSystems = nullptr;   // one reference, made on first use
    void _ReleaseFileSystems();
    std::map<std::string, ProjectMethodPatch> fPatches;   // by UTF-8 name
    VCriticalSection fParamEditLock;
    CPseudoResContainer* fFirstContainer = nullptr;
    IDBResourceStore* fFirstStore = nullptr;   // the same store
    std::vector<uint8_t> fParam;
    bool fStructureWritable = false;
    bool fParamEditHeld = false;
};

// Scope of one edit of the parameters block: begins in the constructor,
// and, unless Flush was called, writes the block and ends the edit in the
// destructor. GetBlock is null when the edit was refused.
class StParamEdit {
public:
    explicit StParamEdit(V8ZDatabase* inDatabase);
    ~StParamEdit();
    StParamEdit(const StParamEdit&) = delete;
    StParamEdit& operator=(const StParamEdit&) = delete;
    std::vector<uint8_t>* GetBlock() const { return fBlock; }
    // Writes when asked and ends the edit; false when the write failed.
    [[nodiscard]] bool Flush(bool inWrite);

private:
    V8ZDatabase* fDatabase;
    std::vector<uint8_t>* fBlock;
};

}  // namespace ovak
