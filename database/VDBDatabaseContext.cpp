// Attaching database contexts to language contexts (the language context
// keeps the attached one), and the look-up of a language context's table
// contexts through it.
#include "database/VDBDatabaseContext.h"

#include "database/VDBBaseContext.h"
#include "values/context/VDBLanguageContext.h"

void db_AttachBaseContext(VDBLanguageContext* inLanguageContext, VDBBaseContext* inBaseContext)
{
    if (inLanguageContext == nullptr)
        return;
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
