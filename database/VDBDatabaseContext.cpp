// The registry that attaches database contexts to language contexts, and
// the look-up of a language context's table contexts through it.
#include "database/VDBDatabaseContext.h"

#include <mutex>
#include <unordered_map>

#include "database/VDBBaseContext.h"
#include "interpreter/VContextDatabaseCalls.h"

namespace {

struct DBContextRegistry {
    std::mutex fMutex;
    std::unordered_map<const VDBLanguageContext*, VDBBaseContext*> fContexts;   // one reference each
};

DBContextRegistry& dbctx_Registry()
{
    static DBContextRegistry* registry = new DBContextRegistry;   // lives as long as the program
    return *registry;
}

// The language contexts' database calls (interpreter/VContextDatabaseCalls.h).
VDBTableContext* dbctx_TableContextOf(VDBLanguageContext* inContext, int16_t inTable)
{
    return db_GetTableContext(inContext, inTable, true);
}

void dbctx_ContextEnds(VDBLanguageContext* inContext)
{
    if (db_GetBaseContext(inContext) != nullptr)
        db_AttachBaseContext(inContext, nullptr);
}

}  // namespace

void db_AttachBaseContext(VDBLanguageContext* inLanguageContext, VDBBaseContext* inBaseContext)
{
    if (inLanguageContext == nullptr)
        return;
    // From now on a language context reaches its table contexts, and lets
    // its database context go when it ends, through the registry.
    VContextDatabaseCalls calls;
    calls.fGetTableContext = &dbctx_TableContextOf;
    calls.fContextEnds = &dbctx_ContextEnds;
    SetContextDatabaseCalls(calls);
    VDBBaseContext* old = nullptr;
    {
        DBContextRegistry& registry = dbctx_Registry();
        std::lock_guard<std::mutex> lock(registry.fMutex);
        auto it = registry.fContexts.find(inLanguageContext);
        if (it != registry.fContexts.end()) {
            old = it->second;
            registry.fContexts.erase(it);
        }
        if (inBaseContext != nullptr) {
            inBaseContext->Retain();
            registry.fContexts.emplace(inLanguageContext, inBaseContext);
        }
    }
    if (inBaseContext != nullptr)
        inBaseContext->SetLanguageContext(inLanguageContext);
    if (old != nullptr && old != inBaseContext) {
        if (old->GetLanguageContext() == inLanguageContext)
            old->SetLanguageContext(nullptr);
    }
    // Released outside the lock: the release may drop table contexts.
    if (old != nullptr)
        old->Release();
}

VDBBaseContext* db_GetBaseContext(const VDBLanguageContext* inLanguageContext)
{
    DBContextRegistry& registry = dbctx_Registry();
    std::lock_guard<std::mutex> lock(registry.fMutex);
    auto it = registry.fContexts.find(inLanguageContext);
    return it != registry.fContexts.end() ? it->second : nullptr;
}

VDBTableContext* db_GetTableContext(const VDBLanguageContext* inLanguageContext, int16_t inTable, bool inCreate)
{
    VDBBaseContext* base = db_GetBaseContext(inLanguageContext);
    return base != nullptr ? base->GetTableContext(inTable, inCreate) : nullptr;
}
