// The bridge through which the SQL server calls back into the application:
// it runs project and database methods in language processes (in place,
// in the shared runner process or in the cooperative process of an engine
// context), authenticates users, switches triggers and reports its own
// errors. One bridge per application; it owns the method call queue.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

#include "database/services/CB8ZMethodExecutor.h"
#include "database/services/detail/VCooperativeExecutor.h"
#include "platform/core/VObject.h"
#include "platform/engine/DB8ZSQLServer.h"

namespace ovak {

class CDB8ZBase;
class CDB8ZBaseContext;
class V8ZDatabase;
class V8ZLocalizationManager;
class VFile;
class VFilePath;
class VPicture;
class VValueSingle;

// What the bridge needs of the application database beyond its tables: the
// switch of all triggers, its resources folder and structure file. The
// application installs it while the database is open.
class VB8ZSQLHost {
public:
    virtual ~VB8ZSQLHost() = default;
    virtual bool AreAllTriggersEnabled() = 0;
    virtual void EnableAllTriggers(bool inEnabled) = 0;
    // False when the database has no resources folder on disk.
    virtual bool GetResourcesFolder(VFilePath& outFolder) = 0;
    // False when the database has no structure file.
    virtual bool GetStructureFile(VFilePath& outFile) = 0;
};
// Installs the host (not owned; null: none); returns the previous one.
VB8ZSQLHost* SetB8ZSQLHost(VB8ZSQLHost* inHost);
VB8ZSQLHost* GetB8ZSQLHost();

class VComponentBridgeSQL : public VObject, public ISQL_ApplicationIntf {
public:
    // inDatabase: the application database (not owned; may be null).
    explicit VComponentBridgeSQL(V8ZDatabase* inDatabase = nullptr);
    ~VComponentBridgeSQL() override;

    [[nodiscard]] VError Register() { return VE_OK; }
    [[nodiscard]] VError UnRegister() { return VE_OK; }
    // Keeps the base whose SQL server runs (retained); the runner process
    // starts with the first queued call.
    [[nodiscard]] VError StartProcessing(CDB8ZBase* inBase);
    [[nodiscard]] VError StopProcessing();
    [[nodiscard]] VError Start8ZMethodExecutor() { return VE_OK; }
    const VString& GetMainDBID() const { return fMainDatabaseID; }
    CDB8ZBase* RetainMainDB(const char* inUnused) const;
    bool AppIsRunningAs8ZServer() const { return false; }
    IRefCountable* RetainTaskFor8ZMethodExecution(const VUUID&) const { return nullptr; }

    // The user check: 0 when accepted (with the user's number), else 1105.
    [[nodiscard]] VError Authenticate(VString& ioUser, VString& ioPassword, bool inFlag, int32_t* outUserID);

    [[nodiscard]] VError ExecuteCooperatively(ICooperativeAction* inAction, CDB8ZBaseContext* inContext);
    void StopCooperativeExecutorTask(CDB8ZBaseContext* inContext) { fCooperative->Stop(inContext); }
    void StopCooperativeExecutorTasks() { fCooperative->Stop(); }

    // A project method; the result is the caller's (null when none).
    VValueSingle* Execute8ZMethod(const VString* inDatabaseID, const VString& inName, uint16_t inResultType,
                                  const std::vector<VValueSingle*>* inParams, CDB8ZBaseContext* inContext,
                                  const VString& inUser, const VString& inPassword, bool inFlag, VError& outError,
                                  const VUUID& inID);
    // A project method a statement of the calling process calls.
    VValueSingle* Execute8ZMethod(const VString& inName, uint16_t inResultType,
                                  const std::vector<VValueSingle*>& inParams, VError& outError) override
    {
        return Execute8ZMethod(nullptr, inName, inResultType, &inParams, nullptr, VString(), VString(), false, outError,
                               VUUID());
    }
    // A database method; the result is the caller's (null when none).
    VValueSingle* Execute8ZDBMethod(const VString* inDatabaseID, CDB8ZBaseContext* inContext, int16_t inMethod,
                                    uint16_t inResultType, const std::vector<VValueSingle*>* inParams,
                                    const VString& inUser, const VString& inPassword, bool inFlag,
                                    VError& outError, int32_t* outUserID, const VUUID& inID);

    [[nodiscard]] VError BroadcastSQLServerStatus(bool) const { return kBridgeErr_Unsupported; }
    [[nodiscard]] VError BroadcastSourceControlServerStatus(bool) const { return kBridgeErr_Unsupported; }

    // The application database's resources folder (toolbox error 650 when
    // it has none) and its structure file (the path unchanged without one).
    [[nodiscard]] VError GetDBResourcePath(VFilePath& outPath) const;
    [[nodiscard]] VError GetDBStructurePath(VFilePath& outPath) const;

    // A new picture of the file's bytes (the caller's), null when they are
    // no picture.
    VPicture* LoadPictureFromFile(VFile& inFile) const;
    // The picture in a format the client prefers; a failed conversion with
    // the toolbox's error 3 answers 1107.
    [[nodiscard]] VError ConvertImageToPreferredFormat(VValueSingle& ioPicture,
                                                       const std::vector<VString*>& inFormats) const;

    // Schemas and their permissions, through the security manager: 1110
    // when the schema to create exists, 1111 when the one named does not,
    // 1112 for an unknown group; a change is validated once it succeeded.
    bool AccessIsGranted(int32_t inSchema, const std::set<int32_t>& inRead, const std::set<int32_t>& inWrite,
                         const std::set<int32_t>& inAll) const;
    [[nodiscard]] VError CreateSchema(const VString& inName, int32_t inSchema);
    [[nodiscard]] VError DropSchema(const VString& inName, int32_t inSchema);
    [[nodiscard]] VError RenameSchema(const VString& inName, int32_t inSchema, const VString& inNewName);
    [[nodiscard]] VError GrantPermissionsForSchema(const VString& inName, int32_t inSchema, int32_t inPermission,
                                                   const VString& inGroup);
    [[nodiscard]] VError RevokePermissionsForSchema(const VString& inName, int32_t inSchema, int32_t inPermission);

    // Raises an SQL error in the calling process: true when the running
    // code must stop (nothing caught the error, or the process aborts),
    // false when its error-catching method took it or there was no
    // language process to give it to.
    bool DisplaySQLErrorDialog(VError inError, const VString& inText, const VString* inDetails, int32_t, int32_t);

    // The switch of all triggers of the application database (on without one).
    bool AreAllTriggersEnabled() const;
    void EnableAllTriggers(bool inEnabled);

    // The triggers switch of a table found by name (1113 when none).
    bool AreTriggersEnabled(const VString& inTable) const;
    [[nodiscard]] VError EnableTriggers(const VString& inTable, bool inEnabled);

    bool CurrentTaskHasLanguageContext() const;

    // The application's localization manager, retained for the caller
    // (null when it has none). Defined with the application's services
    // (opening/services), which own the manager.
    V8ZLocalizationManager* RetainLocalizationManager() const;
    // Runs the project method "Method81" without parameters when it exists,
    // in the current process; its result is ignored.
    void Test();
    VCooperativeExecutor* GetCooperativeExecutor() const { return fCooperative.Get(); }
    CB8ZMethodCallQueue* GetQueue() const { return fQueue.get(); }

private:
    std::unique_ptr<CB8ZMethodCallQueue> fQueue;
    VRefPtr<VCooperativeExecutor> fCooperative;
    CDB8ZBase* fMainBase = nullptr;   // retained
    VString fMainDatabaseID;
    V8ZDatabase* fDatabase;
};

}  // namespace ovak
