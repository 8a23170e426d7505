// The accessors of a command call's link: the host database of the calling
// code and what it is (remote, byte order, built-in dialogs), and the
// calling process's table contexts.
#include "values/calling/Runtime8zLink.h"

#include "values/context/VApplicationDatabases.h"
#include "values/context/VCalcBlock.h"
#include "values/context/VDatabaseAccess.h"
#include "values/context/VDBLanguageContext.h"
#include "values/calling/VTableParams.h"

namespace ovak {

namespace {

// Answers questions about the code behind a command call by walking from the call's block to its
// language context, that context's parent owner and the base context attached there. Each step
// passes a null on, so a link without a block gives null table contexts. The database questions
// all start from GetHostDatabase.
VDBBaseContext* rl_BaseContext(const runtime8zLink* inLink)
{
    VDBLanguageContext* owner = inLink->GetOwnerContext();
    return owner != nullptr ? owner->GetAttachedBaseContext() : nullptr;
}

}  // namespace

VDBLanguageContext* runtime8zLink::GetLanguageContext() const
{
    return fBlock != nullptr ? fBlock->GetLanguageContext() : nullptr;
}

VDBLanguageContext* runtime8zLink::GetOwnerContext() const
{
    VDBLanguageContext* context = GetLanguageContext();
    return context != nullptr ? context->GetParentOwner() : nullptr;
}

V8ZDatabase* runtime8zLink::GetHostDatabase() const
{
    V8ZDatabase* database = tableparams::Database(const_cast<runtime8zLink*>(this));
    // Code running in a component is answered with the host database instead of its own, which the
    // remote, byte order and dialog tests then inherit.
    if (database != nullptr && VDatabaseAccess::Get().IsComponent(database))
        return VDatabaseAccess::Get().GetHostDatabase();
    return database;
}

bool runtime8zLink::IsHostDatabaseRemote() const
{
    V8ZDatabase* host = GetHostDatabase();
    return host != nullptr && VDatabaseAccess::Get().IsRemote(host);
}

bool runtime8zLink::HostDatabaseClientNeedsByteSwap() const
{
    return ApplicationClientNeedsByteSwap(GetHostDatabase());
}

bool runtime8zLink::IsDial8Z() const
{
    V8ZDatabase* dialogs = GetDialogsDatabase();
    // The null test matters: with neither database present, the comparison alone would be true.
    return dialogs != nullptr && GetHostDatabase() == dialogs;
}

VDBTableContext* runtime8zLink::GetTableContext(VDB8ZTableProxy* inProxy) const
{
    VDBBaseContext* base = inProxy != nullptr ? rl_BaseContext(this) : nullptr;
    return base != nullptr ? VDatabaseAccess::Get().GetTableContext(base, inProxy, true) : nullptr;
}

VDBTableContext* runtime8zLink::GetTableContext(int16_t inTable) const
{
    VDBBaseContext* base = rl_BaseContext(this);
    // The base context is tested first, so the table number is checked only when a context could
    // be returned.
    if (base == nullptr || !tableparams::IsValidTable(const_cast<runtime8zLink*>(this), inTable))
        return nullptr;
    return VDatabaseAccess::Get().GetTableContext(base, inTable, true);
}

}  // namespace ovak
