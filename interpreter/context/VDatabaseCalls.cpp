// The installed database calls of the interpreter (see VDatabaseCalls.h):
// the database's table once it exists, an empty one before.
#include "interpreter/context/VDatabaseCalls.h"

#include <atomic>

namespace ovak {

namespace {

const V8ZDatabaseCalls sNoDatabaseCalls;
std::atomic<const V8ZDatabaseCalls*> sCalls{nullptr};

}   // namespace

void SetDatabaseCalls(const V8ZDatabaseCalls* inCalls) { sCalls.store(inCalls); }

const V8ZDatabaseCalls& GetDatabaseCalls()
{
    const V8ZDatabaseCalls* calls = sCalls.load();
    return calls != nullptr ? *calls : sNoDatabaseCalls;
}

}   // namespace ovak
