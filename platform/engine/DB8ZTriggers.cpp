// The trigger managers installed into bases, and the two calls that the
// record save and delete paths make before they change the data file. A
// process-wide count of installed managers keeps both calls to one atomic
// load while no base has triggers.
#include "platform/engine/DB8ZTriggers.h"

#include <atomic>
#include <mutex>
#include <unordered_map>

#include "platform/engine/DB8Z.h"

namespace ovak {

namespace {

struct TriggerManagers {
    std::mutex fMutex;
    std::unordered_map<const CDB8ZBase*, DB8ZTriggerManager*> fByBase;
    std::atomic<size_t> fCount{0};
};

TriggerManagers& db8z_Managers()
{
    static TriggerManagers* sManagers = new TriggerManagers;   // never destroyed: bases may close at exit
    return *sManagers;
}

std::atomic<size_t> sLiveManagers{0};

}  // namespace

DB8ZTriggerManager::DB8ZTriggerManager()
{
    sLiveManagers.fetch_add(1, std::memory_order_relaxed);
}

DB8ZTriggerManager::~DB8ZTriggerManager()
{
    sLiveManagers.fetch_sub(1, std::memory_order_relaxed);
}

size_t db8z_CountLiveTriggerManagers()
{
    return sLiveManagers.load(std::memory_order_relaxed);
}

DB8ZTriggerManager* DB8ZSetTriggerManager(CDB8ZBase* inBase, DB8ZTriggerManager* inManager)
{
    if (inBase == nullptr)
        return nullptr;
    TriggerManagers& m = db8z_Managers();
    std::lock_guard<std::mutex> lock(m.fMutex);
    DB8ZTriggerManager* previous = nullptr;
    auto it = m.fByBase.find(inBase);
    if (it != m.fByBase.end()) {
        previous = it->second;
        m.fByBase.erase(it);
    }
    if (inManager != nullptr)
        m.fByBase.emplace(inBase, inManager);
    inBase->fTriggerManager.store(inManager, std::memory_order_release);
    m.fCount.store(m.fByBase.size());
    return previous;
}

DB8ZTriggerManager* DB8ZGetTriggerManager(const CDB8ZBase* inBase)
{
    TriggerManagers& m = db8z_Managers();
    if (inBase == nullptr || m.fCount.load(std::memory_order_acquire) == 0)
        return nullptr;
    // The base keeps its own: each save asks, and the table of managers
    // would take its mutex each time.
    return inBase->fTriggerManager.load(std::memory_order_acquire);
}

void db8z_ForgetTriggerManager(const CDB8ZBase* inBase)
{
    TriggerManagers& m = db8z_Managers();
    if (m.fCount.load(std::memory_order_acquire) == 0)
        return;
    std::lock_guard<std::mutex> lock(m.fMutex);
    m.fByBase.erase(inBase);
    inBase->fTriggerManager.store(nullptr, std::memory_order_release);
    m.fCount.store(m.fByBase.size());
}

VError db8z_RunSaveTrigger(CDB8ZRecord* inRecord, CDB8ZBaseContext* inContext)
{
    CDB8ZTable* table = inRecord->GetTable();
    // The manager is looked up without holding the lock while it runs: a
    // trigger saves other records and comes back here.
    DB8ZTriggerManager* manager = table != nullptr ? DB8ZGetTriggerManager(table->GetOwner()) : nullptr;
    if (manager == nullptr)
        return VE_OK;
    DB8Z_TriggerType type = inRecord->IsNew() ? DB8Z_Trigger_SaveNew : DB8Z_Trigger_SaveExisting;
    if (!manager->IsTriggerExisting(type, table->GetNum()))
        return VE_OK;
    return manager->CallTrigger(type, inRecord, inContext);
}

VError db8z_RunDeleteTrigger(CDB8ZTable* inTable, int32_t inRecordID, CDB8ZBaseContext* inContext)
{
    DB8ZTriggerManager* manager = DB8ZGetTriggerManager(inTable->GetOwner());
    if (manager == nullptr || !manager->IsTriggerExisting(DB8Z_Trigger_Delete, inTable->GetNum()))
        return VE_OK;
    // The trigger sees the record as it stands in the data file.
    VError err = VE_OK;
    VRefPtr<CDB8ZRecord> record(inTable->LoadRecord(inRecordID, DB8Z_ReadOnly, inContext, err), false);
    if (!record)
        return err != VE_OK ? err : VE_OK;
    return manager->CallTrigger(DB8Z_Trigger_Delete, record.Get(), inContext);
}

}  // namespace ovak
