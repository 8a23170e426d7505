// The serving side of the users-and-groups requests of remote clients: a
// client's change set (102), the whole users document (103), whether the
// users may be written (107) and the unlock request (108).
// Thread rule: the handlers run in the session's process; the security
// manager guards itself.
#pragma once

namespace ovak {

// Registers the four handlers with the server's request table.
void server_RegisterUsersRequestHandlers();

}   // namespace ovak
