// The proxy table of a database over an engine base: creation at opening,
// new and deleted tables, and the synchronisation with the engine.
#include "database/V8ZDatabase_engine.h"

#include <algorithm>

#include "database/VFormList.h"
#include "platform/engine/DB8Z.h"

namespace ovak {

namespace {

// Room kept in the proxy table for tables created while the database is open.
constexpr size_t kProxyTableSpare = 10000;

// Changes with the base's structure and with every table's definition
// (field extra properties do not move the base's own stamp).
int64_t db_StructureStamp(CDB8ZBase* inBase)
{
    int64_t stamp = inBase->GetStructureStamp();
    for (short n = 1; n <= inBase->CountTables(); ++n) {
        VRefPtr<CDB8ZTable> table(inBase->RetainTable(n), false);
        if (table)
            stamp += table->GetDefinitionStamp();
    }
    return stamp;
}

}  // namespace

V8ZDatabase_engine::V8ZDatabase_engine(CDB8ZBase* inBase, bool inIsProject) : fBase(inBase), fIsProject(inIsProject)
{
}

V8ZDatabase_engine::~V8ZDatabase_engine()
{
    if (db_GetHostDatabase() == this)
        db_SetHostDatabase(nullptr);
    // Destructors never follow the master and mirror links, so the order
    // of deletion does not matter.
    for (VDB8ZTableProxy* p : fProxies)
        delete p;
    for (VDB8ZTableProxy* p : fRemoved)
        delete p;
    fDeferred.clear();
}

void V8ZDatabase_engine::_SetDB8ZBase(CDB8ZBase* inBase)
{
    StLocker lock(&GetCriticalSection());
    fBase = inBase;
}

VDB8ZTableProxy* V8ZDatabase_engine::GetCritHandle(short inTable) const
{
    StLocker lock(&GetCriticalSection());
    if (inTable <= 0 || size_t(inTable) > fProxies.size())
        return nullptr;
    return fProxies[size_t(inTable) - 1];
}

short V8ZDatabase_engine::GetLastTableNo() const
{
    StLocker lock(&GetCriticalSection());
    return short(fProxies.size());
}

short V8ZDatabase_engine::GetNextTableNo(short inTable) const
{
    StLocker lock(&GetCriticalSection());
    for (size_t i = inTable < 0 ? 0 : size_t(inTable); i < fProxies.size(); ++i) {
        if (fProxies[i] != nullptr)
            return short(i + 1);
    }
    return 0;
}

VFormList* V8ZDatabase_engine::_CreateTableFormList(VDB8ZTableProxy* inProxy)
{
    return fIsProject ? static_cast<VFormList*>(new VFormList) : new VFormList_resource;
}

bool V8ZDatabase_engine::_Init_CritHandles()
{
    if (!fBase)
        return false;
    short count = fBase->CountTables();
    fProxies.reserve(size_t(count) + kProxyTableSpare);
    for (short n = 1; n <= count; ++n) {
        VRefPtr<CDB8ZTable> table(fBase->RetainTable(n), false);
        if (table)
            _AddTable(table.Get());
    }
    fStructureStamp = int32_t(db_StructureStamp(fBase.Get()));
    for (VDB8ZTableProxy* p : fProxies) {
        if (p != nullptr && !p->BuildSubTableProxies(this))
            return false;
    }
    return true;
}

void V8ZDatabase_engine::_AddTable(CDB8ZTable* inTable)
{
    if (inTable == nullptr)
        return;
    short number = inTable->GetNum();
    if (number <= 0)
        return;
    StLocker lock(&GetCriticalSection());
    if (size_t(number) <= fProxies.size() && fProxies[size_t(number) - 1] != nullptr)
        return;
    auto* proxy = new VDB8ZTableProxy(this, inTable);
    VFormList* forms = _CreateTableFormList(proxy);
    if (forms == nullptr) {
        delete proxy;
        return;
    }
    proxy->_SetFormList(forms);
    if (fProxies.size() < size_t(number))
        fProxies.resize(size_t(number), nullptr);
    fProxies[size_t(number) - 1] = proxy;
}

void V8ZDatabase_engine::_RemoveTable(const VUUID& inTableID, VDB8ZReleaseList* ioReleased)
{
    StLocker lock(&GetCriticalSection());
    for (VDB8ZTableProxy*& p : fProxies) {
        if (p == nullptr || !p->MatchUUID(inTableID))
            continue;
        VDB8ZTableProxy* proxy = p;
        p = nullptr;
        (void)proxy->SynchronizeDeletedDB8ZTable(inTableID, ioReleased);
        fRemoved.push_back(proxy);
        return;
    }
}

void V8ZDatabase_engine::SynchronizeFromDB8ZStructure(bool inForce, bool* outChanged)
{
    if (outChanged != nullptr)
        *outChanged = false;
    if (!fBase)
        return;
    StLocker lock(&GetCriticalSection());
    int32_t stamp = int32_t(db_StructureStamp(fBase.Get()));
    if (stamp == fStructureStamp && !inForce)
        return;
    // The base's stamp also moves with changes that no proxy mirrors (its
    // extra properties, written by the opening itself): only a table added,
    // dropped or redefined counts as a change of the mirror.
    bool mirrorChanged = false;
    short count = std::max<short>(fBase->CountTables(), short(fProxies.size()));
    for (short n = 1; n <= count; ++n) {
        VRefPtr<CDB8ZTable> table(fBase->RetainTable(n), false);
        VDB8ZTableProxy* proxy = size_t(n) <= fProxies.size() ? fProxies[size_t(n) - 1] : nullptr;
        if (proxy != nullptr) {
            VRefPtr<CDB8ZTable> held(proxy->RetainDB8ZTable(), false);
            if (!table || !held || !(held->GetUUID() == table->GetUUID())) {
                if (held)
                    _RemoveTable(held->GetUUID(), &fDeferred);
                proxy = nullptr;
                mirrorChanged = true;
            } else {
                bool tableChanged = false;
                proxy->SynchronizeFromDB8ZTable(inForce, &tableChanged, &fChangeCount, &fDeferred);
                mirrorChanged = mirrorChanged || tableChanged;
            }
        }
        if (proxy == nullptr && table) {
            _AddTable(table.Get());
            mirrorChanged = true;
        }
    }
    if (outChanged != nullptr)
        *outChanged = mirrorChanged;
    fStructureStamp = stamp;
}

void V8ZDatabase_engine::ReleaseDeferred()
{
    StLocker lock(&GetCriticalSection());
    fDeferred.clear();
}

void V8ZDatabase_engine::GetTablesStamps(std::vector<int32_t>& outStamps) const
{
    outStamps.clear();
    for (const VDB8ZTableProxy* proxy : fProxies)
        outStamps.push_back(proxy != nullptr ? proxy->GetDefinitionStamp() : 0);
}

}  // namespace ovak
