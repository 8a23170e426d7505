// The database calls of the language contexts and roots (see
// VContextDatabaseCalls.h): kept in atomics, each one a no-op until the
// database installs it.
#include "interpreter/context/VContextDatabaseCalls.h"

#include <atomic>

namespace {

std::atomic<IFieldTable* (*)(VDBLanguageContext*, int16_t)> sGetTableContext{nullptr};
std::atomic<void (*)(VDBLanguageContext*)> sContextEnds{nullptr};
std::atomic<void (*)(VDBLanguageContext*)> sForgetProcessLists{nullptr};
std::atomic<void (*)(const VDBLanguageRoot*)> sForgetRootLists{nullptr};

}   // namespace

// Each member is stored separately, and a null member turns its call back into a no-op. The list
// calls have their own setter, so installing either group leaves the other as it was.
void SetContextDatabaseCalls(const VContextDatabaseCalls& inCalls)
{
    sGetTableContext.store(inCalls.fGetTableContext);
    sContextEnds.store(inCalls.fContextEnds);
}

void SetNamedListCalls(const VNamedListCalls& inCalls)
{
    sForgetProcessLists.store(inCalls.fForgetProcessLists);
    sForgetRootLists.store(inCalls.fForgetRootLists);
}

IFieldTable* ctxdb_GetTableContext(VDBLanguageContext* inContext, int16_t inTable)
{
    const auto call = sGetTableContext.load();
    // The call is loaded once and then tested and used from the local, so a store in between
    // cannot lead to a call through null. Without an installed call the answer is the same as for
    // a context that has no such table.
    return call != nullptr ? call(inContext, inTable) : nullptr;
}

void ctxdb_ContextEnds(VDBLanguageContext* inContext)
{
    if (const auto call = sContextEnds.load())
        call(inContext);
}

void ctxdb_ForgetProcessLists(VDBLanguageContext* inContext)
{
    if (const auto call = sForgetProcessLists.load())
        call(inContext);
}

void ctxdb_ForgetRootLists(const VDBLanguageRoot* inRoot)
{
    if (const auto call = sForgetRootLists.load())
        call(inRoot);
}
