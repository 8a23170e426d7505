// What the interpreted language contexts and roots ask of the database
// layer: a context's table contexts, and the database state that ends with
// a context or a root (the database context attached to it, its named sets
// and selections). The database installs the context calls when it first
// attaches a database context to a language context, and the list calls
// when it first keeps named sets or selections; until then a context has
// no table contexts and nothing of the database ends with it.
// Thread rule: installed with atomic stores; each call runs on the task
// that owns the context or ends the root.
#pragma once

#include <cstdint>

class VDBLanguageContext;
class VDBLanguageRoot;
class IFieldTable;

struct VContextDatabaseCalls {
    // The context's context of a table, made when missing; null when none.
    IFieldTable* (*fGetTableContext)(VDBLanguageContext* inContext, int16_t inTable) = nullptr;
    // The context ends: what the database attached to it goes.
    void (*fContextEnds)(VDBLanguageContext* inContext) = nullptr;
};
void SetContextDatabaseCalls(const VContextDatabaseCalls& inCalls);

struct VNamedListCalls {
    // The named sets and selections of a process go with its own context.
    void (*fForgetProcessLists)(VDBLanguageContext* inContext) = nullptr;
    // The interprocess ones go with their root.
    void (*fForgetRootLists)(const VDBLanguageRoot* inRoot) = nullptr;
};
void SetNamedListCalls(const VNamedListCalls& inCalls);

// The installed calls, or nothing when none is installed.
IFieldTable* ctxdb_GetTableContext(VDBLanguageContext* inContext, int16_t inTable);
void ctxdb_ContextEnds(VDBLanguageContext* inContext);
void ctxdb_ForgetProcessLists(VDBLanguageContext* inContext);
void ctxdb_ForgetRootLists(const VDBLanguageRoot* inRoot);
