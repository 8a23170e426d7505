// The neutral database object: table-name lookup over its proxies, the form
// list of a table, and the host database that the table functions without
// a database argument work on (field pointers name their tables in it).
#include "database/V8ZDatabase.h"

#include <atomic>

#include "database/VDB8ZTableProxy.h"
#include "database/detail/VDBPointerStructure.h"
#include "database/VDBVirtualStructure.h"

namespace ovak {

namespace {
std::atomic<V8ZDatabase*> sHostDatabase{nullptr};
}

short V8ZDatabase::FindTableNoByName(const VString& inName) const
{
    for (short n = GetNextTableNo(0); n != 0; n = GetNextTableNo(n)) {
        VString name;
        VDB8ZTableProxy::GetName(GetCritHandle(n), name);   // empty for a deleted table
        if (db_EqualNames(name, inName))
            return n;
    }
    return 0;
}

short V8ZDatabase::FindTableNoByVirtualName(const VString& inName, bool inFallBack) const
{
    // Titles given to tables name them first; the names themselves still
    // do with inFallBack.
    const ::VVirtualStructure* structure = GetVirtualStructure(false);
    if (structure != nullptr && structure->IsDefinedForTablesOrFields())
        if (const short table = structure->FindTableNoByVirtualName(inName); table != 0)
            return table;
    return inFallBack ? FindTableNoByName(inName) : 0;
}

VFormList* V8ZDatabase::GetTableFormList(VDB8ZTableProxy* inTable) const
{
    return inTable != nullptr ? inTable->GetFormList() : nullptr;
}

V8ZDatabase* db_GetHostDatabase() { return sHostDatabase.load(); }

void db_SetHostDatabase(V8ZDatabase* inDatabase)
{
    // Field pointers name their tables and fields in the host database.
    db_InstallPointerStructure();
    sHostDatabase.store(inDatabase);
}

}  // namespace ovak
