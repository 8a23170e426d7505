// The installed answers about the application's own databases; each
// member is read atomically, so a question never sees half an install.
#include "values/context/VApplicationDatabases.h"

#include <atomic>

namespace ovak {

namespace {

// Four separate slots, so an install is four stores and not one step: two questions asked while it
// runs may be answered from different installs.
std::atomic<V8ZDatabase* (*)()> gApplication{nullptr};
std::atomic<V8ZDatabase* (*)()> gDialogs{nullptr};
std::atomic<bool (*)(V8ZDatabase*)> gByteSwap{nullptr};
std::atomic<VPreferences* (*)(V8ZDatabase*)> gSettings{nullptr};

}  // namespace

void SetApplicationDatabaseHooks(const VApplicationDatabaseHooks& inHooks)
{
    gApplication.store(inHooks.fApplicationDatabase);
    gDialogs.store(inHooks.fDialogsDatabase);
    gByteSwap.store(inHooks.fClientNeedsByteSwap);
    gSettings.store(inHooks.fApplicationSettings);
}

V8ZDatabase* GetApplicationDatabase()
{
    // Loaded once into a local, so that the null test and the call use the same function even when
    // another task installs in between.
    auto hook = gApplication.load();
    return hook != nullptr ? hook() : nullptr;
}

V8ZDatabase* GetDialogsDatabase()
{
    auto hook = gDialogs.load();
    return hook != nullptr ? hook() : nullptr;
}

bool ApplicationClientNeedsByteSwap(V8ZDatabase* inDatabase)
{
    auto hook = gByteSwap.load();
    // A null database is answered here with false, so the installed function is never called with
    // null.
    return hook != nullptr && inDatabase != nullptr && hook(inDatabase);
}

VPreferences* GetApplicationDatabaseSettings(V8ZDatabase* inDatabase)
{
    // As above, the settings function is called only with a database; with no function or a null
    // database the answer is null.
    auto hook = gSettings.load();
    return hook != nullptr && inDatabase != nullptr ? hook(inDatabase) : nullptr;
}

}  // namespace ovak
