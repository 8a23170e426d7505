// How a process's language context reaches its data: the database context
// (VDBBaseContext) attached to each language context, and through it the
// table contexts by table number. The language context's table services
// (VDBLanguageServices::GetTableContext) answer through these functions.
// Thread rule: a language context and the database context attached to it
// belong to their own process, which alone attaches and looks up.
#pragma once

#include <cstdint>

class VDBBaseContext;
class VDBLanguageContext;
class VDBTableContext;

// Attaches a database context to a language context (retained, replacing
// and releasing the previous one); null detaches. The database context then
// names the language context as the owner of its table contexts.
void db_AttachBaseContext(VDBLanguageContext* inLanguageContext, VDBBaseContext* inBaseContext);
// The database context of a language context (not retained), or null.
VDBBaseContext* db_GetBaseContext(const VDBLanguageContext* inLanguageContext);
// The language context's context of a table (made on demand when
// inCreate), or null without a database context or without such a table.
VDBTableContext* db_GetTableContext(const VDBLanguageContext* inLanguageContext, int16_t inTable, bool inCreate);
