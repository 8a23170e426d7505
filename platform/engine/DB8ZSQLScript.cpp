// SQL scripts: the statements of a text run one after the other on a
// session of their own.
#include "platform/engine/DB8ZSQLServer.h"

namespace ovak {

// Runs a text on a session of its own, closed on each way out once it is open. The statements run
// in order without values, so one that has parameters fails on their number. The first failure and
// its text are what the caller gets: an inErrorAction of 0 stops there, another value lets the
// remaining statements run.
VError CSQLServer::RunScript(const VString& inText, CDB8ZBase* inBase, CDB8ZBaseContext* inContext, uint32_t inUserID,
                             int32_t inErrorAction, VProgressIndicator* inProgress, VString& outErrorText)
{
    outErrorText.Clear();
    int64_t session = -1;
    bool application = false;
    {
        // The lock ends with this block because OpenSession takes the same mutex, which a thread
        // cannot lock twice.
        std::lock_guard<std::mutex> lock(fMutex);
        application = inBase != nullptr && inBase == fApplicationBase.Get();
    }
    VError err = OpenSession(inBase, inContext, application, inUserID, session);
    if (err != VE_OK)
        return err;
    SQLSDescription parsed;
    err = ParseStatements(session, inText, parsed);
    // A text without statements counts as success.
    if (err == MakeSQLSError(SQLS_ERR_NOTHING_TO_RUN) || err == MakeSQLSError(SQLS_ERR_NOTHING_TO_RUN_EMPTY)) {
        CloseSession(session);
        return VE_OK;
    }
    if (err != VE_OK) {
        outErrorText = parsed.fErrorText;
        CloseSession(session);
        return err;
    }
    VError first = VE_OK;
    for (int32_t i = 0; i < parsed.fCount; ++i) {
        SQLSExecution run;
        err = ExecuteStatement(session, i, {}, VString(), -1, -1, GetDefaultExecutionFlag(), false, inProgress, run);
        CloseResults(session, i);
        if (err == VE_OK)
            continue;
        if (first == VE_OK) {
            first = err;
            outErrorText = run.fErrorText;
        }
        if (inErrorAction == 0)
            break;
    }
    CloseSession(session);
    return first;
}

}   // namespace ovak
