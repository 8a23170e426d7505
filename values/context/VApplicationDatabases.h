// What values asks about the application's own databases (the open one, the
// built-in dialogs' one, an application database's server byte order and
// settings). Every such database installs the answers when it is made;
// before that none exists and every question answers no.
// Thread rule: installed by the task that makes one; any task may ask.
#pragma once

namespace ovak {

class V8ZDatabase;
class VPreferences;

struct VApplicationDatabaseHooks {
    // The open application database, or null.
    V8ZDatabase* (*fApplicationDatabase)() = nullptr;
    // The built-in dialogs' database, or null.
    V8ZDatabase* (*fDialogsDatabase)() = nullptr;
    // True for an application database whose server uses the other byte
    // order; false for any other database.
    bool (*fClientNeedsByteSwap)(V8ZDatabase* inDatabase) = nullptr;
    // The settings of an application database; null for any other database.
    VPreferences* (*fApplicationSettings)(V8ZDatabase* inDatabase) = nullptr;
};

// Installs the answers (copied); a member left null answers no.
void SetApplicationDatabaseHooks(const VApplicationDatabaseHooks& inHooks);

V8ZDatabase* GetApplicationDatabase();
V8ZDatabase* GetDialogsDatabase();
bool ApplicationClientNeedsByteSwap(V8ZDatabase* inDatabase);
VPreferences* GetApplicationDatabaseSettings(V8ZDatabase* inDatabase);

}  // namespace ovak
