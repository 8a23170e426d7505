// The transaction commands of the language: start, validate and cancel a
// transaction of the calling process, its level, and pausing and resuming
// it. They work on the process's database context; whether levels nest is
// the calling database's setting, and without it every validation or
// cancellation closes all open levels at once.
#include "Sources/CoreRuntime/detail/CommandThemes.h"
#include "Sources/CoreRuntime/detail/DataCmdsSupport.h"
#include "Sources/CoreRuntime/detail/ValueCmdsSupport.h"
#include "database/VDBBaseContext.h"
#include "database/V8ZDatabase.h"
#include "language/definition/VCommandRegistration.h"
#include "language/definition/VCommandNumbers.h"
#include "values/calling/VCommandParams.h"
#include "values/calling/VTableParams.h"

namespace ovak::coreruntime {

namespace {

// The database's own setting ("allow_nested_transactions" of its settings).
bool tr_Nested(runtime8zLink* inLink)
{
    // Without a database the answer is false, so the callers fall back to the behaviour with a
    // single level.
    const V8ZDatabase* database = tableparams::Database(inLink);
    return database != nullptr && database->AreMultiLevelTransactionsAllowed();
}

void do_StartTransaction(runtime8zLink* inLink)
{
    VDBBaseContext* base = datacmds::BaseContext(inLink);
    if (base == nullptr)
        return;
    // When levels do not nest, a start inside an open transaction is ignored: two starts in a row
    // leave one level, and one validation ends it.
    if (tr_Nested(inLink) || !base->InTransaction())
        (void)base->StartTransaction();
}

void do_CommitTransaction(runtime8zLink* inLink)
{
    VDBBaseContext* base = datacmds::BaseContext(inLink);
    // With no context or nothing open there is nothing to validate, and that counts as success.
    if (base == nullptr || !base->InTransaction()) {
        valuecmds::SetOK(inLink, true);
        return;
    }
    // With nesting, one call validates one level and OK tells how that went; outer levels stay
    // open.
    if (tr_Nested(inLink)) {
        valuecmds::SetOK(inLink, base->CommitTransaction());
        return;
    }
    bool ok = true;
    // With three levels open this validates three times. A refused validation ends the loop with
    // OK false and leaves the remaining levels open.
    while (ok && base->InTransaction())
        ok = base->CommitTransaction();
    valuecmds::SetOK(inLink, ok);
}

void do_RollBackTransaction(runtime8zLink* inLink)
{
    VDBBaseContext* base = datacmds::BaseContext(inLink);
    // Unlike the validation, cancelling does not touch OK on any path.
    if (base == nullptr || !base->InTransaction())
        return;
    if (tr_Nested(inLink)) {
        (void)base->RollBackTransaction();
        return;
    }
    // The second condition matters as much as the first: a cancellation that fails would leave the
    // transaction open and the loop would not end.
    while (base->InTransaction() && base->RollBackTransaction()) {
    }
}

void do_InTransaction(runtime8zLink* inLink)
{
    VDBBaseContext* base = datacmds::BaseContext(inLink);
    returnBool(inLink, base != nullptr && base->InTransaction());
}

void do_TransactionLevel(runtime8zLink* inLink)
{
    VDBBaseContext* base = datacmds::BaseContext(inLink);
    // Level 0 stands for no open transaction as well as for a call without a database context.
    returnLong(inLink, base != nullptr ? base->GetTransactionLevel() : 0);
}

void do_PauseTransaction(runtime8zLink* inLink)
{
    // Without a database context the command does nothing and reports nothing.
    if (VDBBaseContext* base = datacmds::BaseContext(inLink))
        base->PauseTransaction();
}

void do_ResumeTransaction(runtime8zLink* inLink)
{
    if (VDBBaseContext* base = datacmds::BaseContext(inLink))
        base->ResumeTransaction();
}

void do_CurrentTransActive(runtime8zLink* inLink)
{
    VDBBaseContext* base = datacmds::BaseContext(inLink);
    // Asks the context a different question from do_InTransaction, which only looks at whether a
    // transaction is open.
    returnBool(inLink, base != nullptr && base->CurrentTransActive());
}

}  // namespace

void InstallCommands_transactions()
{
    // The handlers share no state of their own: each fetches the context of its calling process
    // anew, so one table serves all processes.
    static const VCommandHandlerEntry kHandlers[] = {
        {kCmd_StartTransaction, &do_StartTransaction},       {kCmd_CommitTransaction, &do_CommitTransaction},
        {kCmd_RollBackTransaction, &do_RollBackTransaction}, {kCmd_InTransaction, &do_InTransaction},
        {kCmd_TransactionLevel, &do_TransactionLevel},       {kCmd_PauseTransaction, &do_PauseTransaction},
        {kCmd_ResumeTransaction, &do_ResumeTransaction},     {kCmd_CurrentTransActive, &do_CurrentTransActive},
    };
    AddCommandHandlers(kHandlers);
}

}  // namespace ovak::coreruntime
