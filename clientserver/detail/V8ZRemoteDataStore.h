// Datastores of a server: a connection of their own to the server named by
// the caller's connection object ("hostname" as host:port, and the login
// "user" and "password"), the server's base opened as a copy in a private
// folder whose changes go to the server first, wrapped as a datastore that
// keeps the connection as long as the base lives. The password travels only
// as its digest, and only over TLS while logins require it.
// Thread rule: any task; the datastore's requests take its connection in turn.
#pragma once

#include "platform/core/VError.h"

namespace ovak {

class CDB8ZDataStore;
class VJSONObject;

// {"type": "8Z", "connection": {...}}: the datastore (the caller's), or null
// with the error raised.
CDB8ZDataStore* clientserver_OpenRemoteDataStore(const VJSONObject& inConnection, VError& outError);
// Installs the opener for the engine (start-up).
void clientserver_InstallRemoteDataStores();

}   // namespace ovak
