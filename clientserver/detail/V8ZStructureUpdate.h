// A remote client's structure follows its server's. After an operation
// that may have changed the structure (an SQL statement, an import that
// made a table), the client asks its server (request 89) whether its
// structure is behind; the server then puts a structure notice in the
// client's message box and names the box. Once the box is processed, the
// client's copy of the served base takes up the server's structure and the
// host database mirrors it. The same notice reaches the other clients in
// their boxes, and their "info_struct" mail, received by their controller
// process, takes the structure up too.
// Thread rule: any language process; the take-up locks the base and the
// database's critical section.
#pragma once

#include <cstdint>

class VStructInfo;

namespace ovak {

class V8ZDatabase_application;

constexpr int16_t kRequest_StructureUpdateCheck = 89;
// How long the client waits for the box that carries the notice.
constexpr int kStructureBoxWaitMs = 3000;

// Installs the remote client's structure check (db_CheckForStructureUpdate)
// and the sender of its design notices: a notice of the host database
// (VStructInfo::Send) goes to its server as request 70, which passes it on
// to the other clients.
void clientserver_InstallStructureCheck();
// Sends one design notice of a remote host database to its server; false
// when the host database is not a remote client or the request failed.
bool clientserver_SendStructureNotice(const ::VStructInfo& inInfo);
// Asks the server and, when it posted a change, takes the structure up.
void clientserver_CheckForStructureUpdate(V8ZDatabase_application* inApp);
// The served base's copy takes up the server's structure and the host
// database mirrors its engine base (with inForce even when its stamp did
// not move); outChanged (may be null): whether the mirror changed.
void clientserver_TakeUpServerStructure(V8ZDatabase_application* inApp, bool inForce, bool* outChanged);
// The database's "info_struct" mail: a structure notice of the server
// takes the structure up (once per database, in the calling task: the
// controller's process, which connects it when it starts with the database).
void clientserver_WatchStructureChanges(V8ZDatabase_application* inApp);

}   // namespace ovak
