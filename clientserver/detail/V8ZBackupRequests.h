// The backup requests of a remote client to its server (47-51, 104-106):
// the client's side installed for the backup code while connected, and the
// server's handlers, which answer for the database the server serves.
#pragma once

namespace ovak {

// Installs (or removes) the client's backup requests.
void clientserver_InstallBackupRequests(bool inInstall);
// Registers the server's handlers of the backup requests.
void server_RegisterBackupRequestHandlers();

}   // namespace ovak
