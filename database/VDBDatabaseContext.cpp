// The registry that attaches database contexts to language contexts, and
// the look-up of a language context's table contexts through it.
#include "database/VDBDatabaseContext.h"

#include <mutex>
#include <unordered_map>

#include "database/VDBBaseContext.h"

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

}  // namespace

void db_AttachBaseContext(VDBLanguageContext* inLanguageContext, VDBBaseContext* inBaseContext)
{
    if (inLanguageContext == nullptr)
        return;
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
