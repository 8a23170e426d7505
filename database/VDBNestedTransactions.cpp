// The nesting switch of transactions per database (see
// VDBNestedTransactions.h): a small table of the databases that allow it.
#include "database/VDBNestedTransactions.h"

#include <mutex>
#include <set>

namespace ovak {

namespace {
std::mutex sNestedMutex;
std::set<const V8ZDatabase*> sNestedDatabases;
}  // namespace

bool AreMultiLevelTransactionsAllowed(const V8ZDatabase* inDatabase)
{
    std::lock_guard<std::mutex> lock(sNestedMutex);
    return inDatabase != nullptr && sNestedDatabases.count(inDatabase) != 0;
}

void SetMultiLevelTransactionsAllowed(const V8ZDatabase* inDatabase, bool inAllowed)
{
    std::lock_guard<std::mutex> lock(sNestedMutex);
    if (inAllowed)
        sNestedDatabases.insert(inDatabase);
    else
        sNestedDatabases.erase(inDatabase);
}

}  // namespace ovak
