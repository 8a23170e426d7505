// What the database object asks of the repository of its methods: the
// method IDs of its database methods and triggers, the deletion of a
// method's code and of a form's files, and the catalogue its edits go
// through. The method layer's repositories implement it; the database holds
// the one its opening made (V8ZDatabase::SetRepository).
// Thread rule: as the repository's own (file access serialized by it).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/VObject.h"

namespace ovak {

class VMethodList;
class VString;

class VDBMethodRepository : public VObject, public IRefCountable {
public:
    ~VDBMethodRepository() override = default;

    // The method ID of the database method of that index (1 to 18); 0 when
    // it has none.
    virtual int32_t GetDatabaseMethodIDOfIndex(int16_t inIndex) { return 0; }
    // The method ID of a table's trigger; 0 when none (a repository that
    // keeps no triggers).
    virtual int32_t GetTriggerMethodIDOfTable(int16_t inTable) { return 0; }
    // Deletes the code of a method: 0 (also for a repository without method
    // code of its own), or the repository's error code.
    [[nodiscard]] virtual int16_t DeleteMethodCode(int32_t inID) { return 0; }

    // Whether the repository keeps the forms (their folders and method
    // files); a binary database keeps its forms in its resources instead.
    virtual bool KeepsForms() const { return false; }
    // The method IDs a form's folder holds (a table's, 0 for a project form).
    virtual void GetFormMethodIDs(int16_t inTable, const VString& inName, std::vector<int32_t>& outIDs) {}
    // Deletes the files of a form: 0, or the repository's error code.
    [[nodiscard]] virtual int16_t DeleteFormFiles(int16_t inTable, const VString& inName) { return -1; }

    // The catalogue the repository's edits and saves go through (not owned;
    // null: none). A repository that edits through none ignores it.
    virtual void AttachMethodList(VMethodList* inList) {}
};

}  // namespace ovak
