// The SQL server component's side of outside clients that work over HTTP:
// their authenticated sessions, the catalog of replicated tables and the
// replication of a table into a stream.
#include <algorithm>

#include "platform/core/VError.h"
#include "platform/engine/DB8Z.h"
#include "platform/engine/DB8ZSQLServer.h"

namespace ovak {

namespace {

// Authenticated sessions kept at most; the oldest go first.
constexpr size_t kMaxAuthenticatedSessions = 4096;

}   // namespace

VError CSQLServer::RegisterAuthenticatedSession(CDB8ZBaseContext* inContext, const VString& inUser,
                                                const VString& /*inPassword*/, int32_t inUserID, const VString& inSalt,
                                                const VString& inTicket)
{
    if (inTicket.IsEmpty())
        return MakeSQLSError(SQLS_ERR_NO_SESSION);
    SQLSAuthenticatedSession session;
    session.fUser = inUser;
    session.fUserID = inUserID;
    session.fSalt = inSalt;
    session.fTicket = inTicket;
    session.fContext = VRefPtr<CDB8ZBaseContext>(inContext);
    std::lock_guard<std::mutex> lock(fMutex);
    if (fAuthenticated.size() >= kMaxAuthenticatedSessions)
        fAuthenticated.erase(fAuthenticated.begin());
    fAuthenticated.push_back(std::move(session));
    return VE_OK;
}

bool CSQLServer::FindAuthenticatedSession(const VString& inTicket, SQLSAuthenticatedSession& outSession) const
{
    std::lock_guard<std::mutex> lock(fMutex);
    for (const SQLSAuthenticatedSession& s : fAuthenticated) {
        if (s.fTicket.EqualToStringRaw(inTicket)) {
            outSession = s;
            return true;
        }
    }
    return false;
}

VError CSQLServer::GetReplicationCatalog(CDB8ZBase* inBase, std::vector<int16_t>& outTables,
                                         std::vector<VString>& outNames, std::vector<int64_t>& outStamps)
{
    outTables.clear();
    outNames.clear();
    outStamps.clear();
    if (inBase == nullptr || !inBase->IsDataFileOpen())
        return MakeSQLSError(SQLS_ERR_NOT_AVAILABLE);
    VRefPtr<CDB8ZBaseContext> context(inBase->NewContext(), false);
    for (int16_t n = 1; n <= inBase->CountTables(); ++n) {
        VRefPtr<CDB8ZTable> table(inBase->RetainTable(n), false);
        if (!table || !table->IsReplicationEnabled())
            continue;
        VError err = VE_OK;
        const int64_t stamp = table->GetReplicationStamp(context.Get(), err);
        if (err != VE_OK)
            return MakeSQLSError(SQLS_ERR_EXECUTION);
        outTables.push_back(n);
        outNames.push_back(table->GetName());
        outStamps.push_back(stamp);
    }
    return VE_OK;
}

VError CSQLServer::ReplicateTable(CDB8ZBase* inBase, int16_t inTable, const std::vector<int16_t>& inFields,
                                  int64_t inStamp, VStream& outStream, int64_t inSkip, int64_t inTop,
                                  const std::vector<VString>* inFormats)
{
    if (inBase == nullptr || !inBase->IsDataFileOpen())
        return MakeSQLSError(SQLS_ERR_NOT_AVAILABLE);
    VRefPtr<CDB8ZTable> table(inBase->RetainTable(inTable), false);
    if (!table)
        return MakeSQLSError(SQLS_ERR_TABLE_NOT_FOUND);
    if (!table->IsReplicationEnabled())
        return MakeSQLSError(SQLS_ERR_UNSUPPORTED);
    for (int16_t f : inFields) {
        if (table->GetField(f) == nullptr)
            return MakeSQLSError(SQLS_ERR_FIELD_NOT_FOUND);
    }
    const bool json = inFormats != nullptr && std::any_of(inFormats->begin(), inFormats->end(), [](const VString& f) {
                          return f.EqualToString(VString(".json"), false);
                      });
    VRefPtr<CDB8ZBaseContext> context(inBase->NewContext(), false);
    VError err = table->WriteChanges(context.Get(), inFields, inStamp, inSkip, inTop, json, outStream);
    if (err != VE_OK) {
        VErrorContext::Current().Clear();
        return MakeSQLSError(SQLS_ERR_EXECUTION);
    }
    return VE_OK;
}

}   // namespace ovak
