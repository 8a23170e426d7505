// The application serving its database to remote clients ("--serve"): the
// open host database is published by the application's server on the
// address and port of its settings, its session processes answer the
// clients, and the end of the application (a quit, SIGTERM) tells the
// clients, waits a little for them to leave, and stops the server before
// the database closes.
// Thread rule: started by the first process once the database is open,
// stopped by the main thread's closing; the server itself serves each
// session on a thread of its own.
#pragma once

#include <cstdint>

#include "platform/core/VString.h"

namespace ovak {

class V8ZDatabase_application;
class VPreferences;

// The server's listening address when the settings name none: this
// machine only.
inline constexpr const char* kServeDefaultAddress = "127.0.0.1";
// The database method a server runs once it opened its database, instead
// of On Startup (which each client runs): On Server Startup.
inline constexpr int32_t kServeStartupMethod = 2;
// The database method a server runs at its end, once its clients are gone
// and before its database closes: On Server Shutdown.
inline constexpr int32_t kServeShutdownMethod = 4;
// How long the end of a server waits for its clients to leave after the
// shutdown notice, in seconds.
inline constexpr int32_t kServeShutdownDelay = 10;

// The address and port a served database listens on: the attributes
// "listening_address" (empty: 127.0.0.1) and "publication_port" of
// <kestrune><server><network><options> (null settings: the defaults).
void serve_GetListenAddress(const VPreferences* inSettings, VString& outAddress, int32_t& outPort);

// Whether the application was started to serve its database.
bool serve_IsServing();

// The served database's users, checked before it runs On Server Startup:
// false (a line saying why on the standard error stream and in the log)
// when the login the server was started with (its shortcut file) names a
// user or password the database does not know, or when its users have
// passwords and the server has no TLS to take them over.
[[nodiscard]] bool serve_CheckUsers(V8ZDatabase_application* inDatabase);

// Publishes the open database: its server made and installed as the
// application's server (the administration commands act on it), its
// database, users and methods those of the host. The line "Serving <name>
// on <address>:<port>" goes to the standard output; when the Designer has
// no password a line saying so follows it, and goes to the log too. False
// (the reason printed on the standard error stream) when it cannot be
// published.
// inRunsDatabaseMethods false: the server's end runs no method either (the
// start-up methods were skipped).
[[nodiscard]] bool serve_Start(V8ZDatabase_application* inDatabase, bool inRunsDatabaseMethods = true);

// The end of the server, if one runs: the clients are told (a shutdown in
// kServeShutdownDelay seconds), the server waits until they left or the
// delay passed, the processes turning, then stops every session and runs
// On Server Shutdown (unless the start was told to run no database
// methods). Nothing acknowledged to a client is lost: each change was
// written before its reply.
void serve_Stop();

}   // namespace ovak
