// The design transfer between databases: copying design objects (forms and
// methods) to the pasteboard and duplicating them inside a binary database.
// The transfer itself is not part of the product yet: each operation
// reports "not yet" (VE_UNIMPLEMENTED) on the task's error stack and
// answers false, so that a caller tells the developer instead of pretending
// the objects moved.
// Thread rule: the Design process.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/VString.h"

namespace ovak {

class V8ZDatabase;
class VValueBag;

class VDBMover {
public:
    // Parallel lists: the kind of each object ("private-editor-form" or
    // "private-editor-method" under the application's prefix), its ID and
    // its database.
    [[nodiscard]] static bool DoCopyObjects(const std::vector<VString>& inKinds, const std::vector<int32_t>& inIDs,
                                            const std::vector<V8ZDatabase*>& inDatabases);
    // Whether a pasteboard bag of form objects comes from this database:
    // its "source_database_uuid" equals the UUID of the database's engine
    // base (a missing key compares as the empty UUID).
    static bool IsSame8ZDatabase(const V8ZDatabase* inDatabase, const VValueBag& inBag);
    [[nodiscard]] static bool DoDuplicateObjects(const std::vector<VString>& inKinds, const std::vector<int32_t>& inIDs,
                                                 const std::vector<V8ZDatabase*>& inDatabases);
};

}   // namespace ovak
