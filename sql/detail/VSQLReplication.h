// Replications with a remote source over a statement's result and its raw
// stream: records from the remote source into the statement's targets
// (arrays through a replication result set, fields of a table by the
// table's integration), and a synchronisation that then sends the table's
// records changed since the stamp the peer asks for. The stream, after the
// statement's rows: a flag byte and the first stamp; for array targets the
// replication records; for field targets the integration's bytes (a 64-bit
// length, then the table's change form); then for a synchronisation
// "Replicate A OK" (or "Replicate A Error" and nothing more), the peer's
// stamp X, a byte 0 and X, the local changes since X (length and bytes),
// the new remote stamp and "Replicate B OK" (another text: SQLS 1847 and a
// 64-bit failure value).
// Thread rule: runs in the calling process.
#pragma once

#include <cstdint>

#include "platform/core/VError.h"

class VSQL8ZResultSet;

namespace ovak {
struct runtime8zLink;
}
namespace ovak {
struct SQLSDescription;
}

namespace sqlbind {
struct Binding;
}

// SQLS 1847: the peer did not confirm the synchronisation.
constexpr uint32_t kSQLSSyncRefused = 1847;
// SQLS 1101: a synchronisation without the table of its fields.
constexpr uint32_t kSQLSSyncNoTable = 1101;
// SQLS 1414: replication targets that are neither arrays nor fields.
constexpr uint32_t kSQLSReplicationTargets = 1414;

[[nodiscard]] ovak::VError SQL_ReplicateFromRemoteSource(ovak::runtime8zLink* inLink, const sqlbind::Binding& inInto,
                                                         VSQL8ZResultSet& ioResult, int64_t& outFirstStamp,
                                                         int64_t& outSecondStamp);
[[nodiscard]] ovak::VError SQL_ReplicateToRemoteSource(ovak::runtime8zLink* inLink, bool inPreviousSucceeded,
                                                       const sqlbind::Binding& inInto, VSQL8ZResultSet& ioResult,
                                                       int64_t& outLocalStamp, int64_t& outRemoteStamp,
                                                       int64_t& outFailureValue);

// The exchange of a replication statement (kinds 1 and 2) that the remote
// source answered: records in and, for a synchronisation, out, inside an
// automatic transaction when the SQL settings ask for one and none runs
// (rolled back on any failure); the stamp variables the statement names
// written. The error to raise, or 0.
[[nodiscard]] ovak::VError SQL_RunReplication(ovak::runtime8zLink* inLink, const ovak::SQLSDescription& inDescription,
                                              const sqlbind::Binding& inInto, VSQL8ZResultSet& ioResult);
