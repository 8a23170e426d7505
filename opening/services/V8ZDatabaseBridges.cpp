// The bridges of the open host database: made at the end of its opening,
// handed to the engine (application and graphics callbacks) and to the SQL
// bridge's host slot, and removed before the database goes away so that no
// engine thread can reach a closed database.
#include "opening/services/V8ZDatabaseBridges.h"

#include <memory>
#include <mutex>

#include "database/services/VComponentBridgeDB8Z.h"
#include "database/services/VComponentBridgeSQL.h"
#include "opening/V8ZDatabase_application.h"
#include "opening/folders/V8ZFolders.h"
#include "platform/core/VFolder.h"
#include "platform/engine/DB8ZApplicationIntf.h"
#include "platform/engine/DB8ZSQLServer.h"

namespace ovak {

namespace {

// The host side of the SQL bridge, over the open host database.
class VHostSQLServices : public VB8ZSQLHost {
public:
    explicit VHostSQLServices(V8ZDatabase_application* inDatabase) : fDatabase(inDatabase) {}
    bool AreAllTriggersEnabled() override { return fDatabase->AreAllTriggersEnabled(); }
    void EnableAllTriggers(bool inEnabled) override { fDatabase->EnableAllTriggers(inEnabled); }
    bool GetResourcesFolder(VFilePath& outFolder) override
    {
        VRefPtr<VFolder> folder =
            AdoptRef(Retain8ZFolder(eFolder_DatabaseResources, false, Get8ZApplicationFolderDatabase()));
        if (!folder)
            return false;
        outFolder = folder->GetPath();
        return true;
    }
    bool GetStructureFile(VFilePath& outFile) override
    {
        VFile* structure = fDatabase->GetStructureFile();
        if (structure == nullptr)
            return false;
        outFile = structure->GetPath();
        return true;
    }

private:
    V8ZDatabase_application* fDatabase;
};

struct StBridges {
    const V8ZDatabase_application* fDatabase = nullptr;
    std::unique_ptr<VHostSQLServices> fHost;
    std::unique_ptr<VComponentBridgeDB8Z> fEngine;
    std::unique_ptr<VComponentBridgeSQL> fSQL;
};

std::mutex sBridgesLock;
StBridges sBridges;

// Takes the installed pair out of every slot; the caller disposes of it.
StBridges TakeBridges()
{
    StBridges taken;
    std::swap(taken, sBridges);
    if (taken.fEngine) {
        if (DB8ZGetApplicationIntf() == taken.fEngine.get())
            (void)DB8ZSetApplicationIntf(nullptr);
        if (DB8ZGetGraphicsIntf() == taken.fEngine.get())
            (void)DB8ZSetGraphicsIntf(nullptr);
    }
    if (taken.fHost && GetB8ZSQLHost() == taken.fHost.get())
        (void)SetB8ZSQLHost(nullptr);
    if (taken.fSQL) {
        ISQL_ApplicationIntf* installed = DB8ZSetSQLApplicationIntf(nullptr);
        if (installed != taken.fSQL.get())
            (void)DB8ZSetSQLApplicationIntf(installed);
    }
    return taken;
}

void DisposeBridges(StBridges& ioBridges)
{
    if (ioBridges.fSQL)
        (void)ioBridges.fSQL->StopProcessing();
    ioBridges.fSQL.reset();
    ioBridges.fEngine.reset();
    ioBridges.fHost.reset();
}

}  // namespace

void InstallDatabaseBridges(V8ZDatabase_application* inDatabase)
{
    StBridges previous;
    {
        std::lock_guard<std::mutex> lock(sBridgesLock);
        previous = TakeBridges();
        if (inDatabase != nullptr) {
            sBridges.fDatabase = inDatabase;
            sBridges.fHost = std::make_unique<VHostSQLServices>(inDatabase);
            sBridges.fEngine = std::make_unique<VComponentBridgeDB8Z>(inDatabase, nullptr);
            sBridges.fSQL = std::make_unique<VComponentBridgeSQL>(inDatabase);
            (void)sBridges.fSQL->StartProcessing(inDatabase->GetDB8ZBase());
            (void)SetB8ZSQLHost(sBridges.fHost.get());
            (void)DB8ZSetGraphicsIntf(sBridges.fEngine.get());
            (void)DB8ZSetApplicationIntf(sBridges.fEngine.get());
            // Statements call the database's methods through the SQL bridge.
            (void)DB8ZSetSQLApplicationIntf(sBridges.fSQL.get());
        }
    }
    DisposeBridges(previous);
}

void UninstallDatabaseBridges(const V8ZDatabase_application* inDatabase)
{
    StBridges taken;
    {
        std::lock_guard<std::mutex> lock(sBridgesLock);
        if (inDatabase != nullptr && sBridges.fDatabase != inDatabase)
            return;
        taken = TakeBridges();
    }
    DisposeBridges(taken);
}

VComponentBridgeDB8Z* GetEngineCallbacksBridge()
{
    std::lock_guard<std::mutex> lock(sBridgesLock);
    return sBridges.fEngine.get();
}

VComponentBridgeSQL* GetSQLServerBridge()
{
    std::lock_guard<std::mutex> lock(sBridgesLock);
    return sBridges.fSQL.get();
}

}  // namespace ovak
