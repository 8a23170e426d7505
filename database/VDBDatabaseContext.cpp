// Attaching database contexts to language contexts (the language context
// keeps the attached one), and the look-up of a language context's table
// contexts through it.
#include "database/VDBDatabaseContext.h"

#include "database/VDBBaseContext.h"
#include "interpreter/context/VContextDatabaseCalls.h"
#include "values/context/VDBLanguageContext.h"

namespace {

// The language contexts' database calls (interpreter/context/VContextDatabaseCalls.h).
IFieldTable* dbctx_TableContextOf(VDBLanguageContext* inContext, int16_t inTable)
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
    // its database context go when it ends, through the database layer.
    VContextDatabaseCalls calls;
    calls.fGetTableContext = &dbctx_TableContextOf;
    calls.fContextEnds = &dbctx_ContextEnds;
    SetContextDatabaseCalls(calls);
    VDBBaseContext* old = inLanguageContext->GetAttachedBaseContext();
    if (inBaseContext != nullptr)
        inBaseContext->Retain();
    inLanguageContext->SetAttachedBaseContext(inBaseContext);
    if (inBaseContext != nullptr)
        inBaseContext->SetLanguageContext(inLanguageContext);
    if (old != nullptr && old != inBaseContext) {
        if (old->GetLanguageContext() == inLanguageContext)
            old->SetLanguageContext(nullptr);
    }
    // Released last: the release may drop table contexts.
    if (old != nullptr)
        old->Release();
}

VDBBaseContext* db_GetBaseContext(const VDBLanguageContext* inLanguageContext)
{
    return inLanguageContext != nullptr ? inLanguageContext->GetAttachedBaseContext() : nullptr;
}

VDBTableContext* db_GetTableContext(const VDBLanguageContext* inLanguageContext, int16_t inTable, bool inCreate)
{
    VDBBaseContext* base = db_GetBaseContext(inLanguageContext);
    return base != nullptr ? base->GetTableContext(inTable, inCreate) : nullptr;
}
