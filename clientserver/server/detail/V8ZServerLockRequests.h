// The serving side of the design-object lock requests of remote clients:
// 86 acquires or tests a lock with the server's lock manager, 87 gives one
// back. Granted identifiers are kept with the client's server user, which
// may give back only its own and whose remaining locks go when it leaves.
// Thread rule: the handlers run in the session's process; the lock manager
// guards itself.
#pragma once

namespace ovak {

void server_RegisterLockRequestHandlers();

}   // namespace ovak
