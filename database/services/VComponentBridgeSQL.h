// The bridge through which the SQL server calls back into the application:
// it runs project and database methods in language processes (in place,
// in the shared runner process or in the cooperative process of an engine
// context), authenticates users, switches triggers and reports its own
// errors. One bridge per application; it owns the method call queue.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "database/services/CB8ZMethodExecutor.h"
#include "database/services/VCooperativeExecutor.h"
#include "platform/core/VObject.h"

namespace ovak {

class CDB8ZBase;
class CDB8ZBaseContext;
class V8ZDatabase;

class VComponentBridgeSQL : public VObject {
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
    // A database method; the result is the caller's (null when none).
    VValueSingle* Execute8ZDBMethod(const VString* inDatabaseID, CDB8ZBaseContext* inContext, int16_t inMethod,
                                    uint16_t inResultType, const std::vector<VValueSingle*>* inParams,
                                    const VString& inUser, const VString& inPassword, bool inFlag,
                                    VError& outError, int32_t* outUserID, const VUUID& inID);

    [[nodiscard]] VError BroadcastSQLServerStatus(bool) const { return kBridgeErr_Unsupported; }
    [[nodiscard]] VError BroadcastSourceControlServerStatus(bool) const { return kBridgeErr_Unsupported; }

    // The triggers switch of a table found by name (1113 when none).
    bool AreTriggersEnabled(const VString& inTable) const;
    [[nodiscard]] VError EnableTriggers(const VString& inTable, bool inEnabled);

    bool CurrentTaskHasLanguageContext() const;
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
