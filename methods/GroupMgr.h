// The Explorer folders of a project ("folders.json" in the sources folder):
// named folders, each holding project methods, tables (whose triggers go
// with them), forms and sub-folders, by name. A project form is listed by
// its name, a table form as "[table]form". The file is read when the
// manager is made and written back (atomically) after each change.
// Thread rule: one manager per command, on the stack; the Explorer groups
// design-object lock serializes writers.
#pragma once

#include <vector>

#include "platform/core/VFile.h"
#include "platform/core/VJSONValue.h"
#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "toolbox/VRefPtr.h"

namespace ovak {

class V8ZProject;

class Object8ZGroup {
public:
    VString fName;
    bool fTrashed = false;
    std::vector<VString> fMethods;
    std::vector<VString> fTables;
    std::vector<VString> fForms;
    std::vector<VString> fGroups;
};

class GroupMgr : public VObject {
public:
    // The folders of the project (none when the project or its file is
    // missing; a file that does not parse reads as no folder).
    explicit GroupMgr(const V8ZProject* inProject);
    ~GroupMgr() override;

    const std::vector<Object8ZGroup>& GetGroups() const { return fGroups; }
    // Names compared without regard to case and accents; null when none.
    const Object8ZGroup* FindGroupByName(const VString& inName) const;
    // The folder holding a project method, or null.
    const Object8ZGroup* FindGroupOfMethod(const VString& inMethod) const;

    // Takes the method out of every folder, then puts it into the folder of
    // that name (an empty name leaves it at the root). False when the
    // folder is unknown (nothing changes) or the file cannot be written.
    [[nodiscard]] bool MoveMethod(const VString& inMethod, const VString& inFolder);

    // The folders as one object keyed by folder name, and back (the file is
    // replaced by the imported folders).
    VJSONObject* ExportGroups() const;
    [[nodiscard]] bool ImportGroups(const VJSONObject* inGroups);

private:
    void _Read(const VJSONObject* inObject);
    [[nodiscard]] bool _Write();

    VRefPtr<VFile> fFile;
    std::vector<Object8ZGroup> fGroups;
};

}   // namespace ovak
