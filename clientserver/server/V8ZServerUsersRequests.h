// The serving side of the users-and-groups requests of remote clients: a
// client's change set (102), the whole users document (103), whether the
// users may be written (107) and the unlock request (108).
// Thread rule: the handlers run in the session's process; the security
// manager guards itself.
#pragma once

#include <cstdint>

namespace ovak {

struct V8ZServerSession;

// Whether the session's user may act on the whole server (restart it): the
// Designer or the Administrator logged in on it, or anyone when the users
// give free access.
bool server_IsDesignerOrAdministrator(V8ZServerSession& ioSession);

// Registers the four handlers with the server's request table.
void server_RegisterUsersRequestHandlers();

}   // namespace ovak
