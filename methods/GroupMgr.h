// The Explorer folders of a database: named folders, each holding project
// methods, tables (whose triggers go with them), forms and sub-folders. A
// project keeps them in "folders.json" in its sources folder (members by
// name: a project form by its name, a table form as "[table]form"), read
// when the manager is made and written back (atomically) after each change.
// A binary database keeps each folder as a "#GRP" resource of its store (the
// folder's identifier, its name the resource's name; 0 is the trash): the
// words 251, then (kind, identifier) pairs of tables (1, by number), project
// methods (2), sub-folders (23) and forms (24), then -1; a changed folder
// rewrites its resource.
// Thread rule: one manager per command, on the stack; the Explorer groups
// design-object lock serializes writers.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/core/VFile.h"
#include "platform/core/VJSONValue.h"
#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "toolbox/VRefPtr.h"

namespace ovak {

class CPseudoResContainer;
class V8ZDatabase;
class V8ZProject;

class Object8ZGroup {
public:
    int32_t fID = 0;   // a project's folders count from 1 in file order
    VString fName;
    bool fTrashed = false;
    std::vector<VString> fMethods;
    std::vector<VString> fTables;
    std::vector<VString> fForms;
    std::vector<VString> fGroups;
    // The members of a folder resource that have no name here (forms of a
    // binary database), kept as they were read.
    std::vector<std::pair<int32_t, int32_t>> fUnnamed;

    // Checks the data of folder resource inGroupID (native byte order):
    // tables that exist, methods the database knows, sub-folders other
    // than the folder itself and forms of one of its form lists stay; every
    // other member goes to outRemoved as (kind, identifier), and a member of
    // an unknown kind ends the list there. Data that is no folder (shorter
    // than 8 bytes, not a multiple of 4, no marker) is left: false. True
    // when ioData was rewritten (marker, kept members, -1).
    static bool VerifyAndRepairGroup(const V8ZDatabase* inDatabase,
                                     std::vector<std::pair<int32_t, int32_t>>& outRemoved, std::vector<uint8_t>& ioData,
                                     int32_t inGroupID);
};

class GroupMgr : public VObject {
public:
    static constexpr uint32_t kGroupResourceType = 0x23475250;   // "#GRP"

    // The folders of the database: its project's file, or its store's folder
    // resources (none without either; a file or a resource that does not
    // read gives no folder).
    explicit GroupMgr(V8ZDatabase* inDatabase);
    // The folders of a project file (none when the project or file is missing).
    explicit GroupMgr(const V8ZProject* inProject);
    ~GroupMgr() override;

    const std::vector<Object8ZGroup>& GetGroups() const { return fGroups; }
    // Names compared without regard to case and accents; null when none.
    const Object8ZGroup* FindGroupByName(const VString& inName) const;
    // The folder holding a project method, or null.
    const Object8ZGroup* FindGroupOfMethod(const VString& inMethod) const;

    // Takes the method out of every folder, then puts it into the folder of
    // that name (an empty name leaves it at the root). False when the
    // folder is unknown (nothing changes) or the folders cannot be written.
    [[nodiscard]] bool MoveMethod(const VString& inMethod, const VString& inFolder);
    // A new method joins the folders: at the root (inAtRoot), where a
    // method that no folder lists stands, so only a folder still naming it
    // (a former method of that name) lets it go. False when the folders
    // cannot be written.
    [[nodiscard]] bool AddMethod(const VString& inMethod, bool inAtRoot);

    // The folder tree as one object: "folders", the names of the folders
    // that are not trashed, in identifier order; "groups", for each of
    // them with sub-folders, the array of their names. Members other than
    // folders are not exported.
    VJSONObject* ExportGroups() const;
    // Makes the folders of "folders" that do not exist yet, then puts into
    // each folder of "groups" the folders its array names (not itself nor
    // one of its ancestors); other properties and values of the wrong kind
    // are skipped. False when the folders cannot be written.
    [[nodiscard]] bool ImportGroups(const VJSONObject* inGroups);

    // Decodes the data of a folder resource: true for at least 8 bytes, a
    // multiple of 4, whose first half-word is 251; the pairs are read until
    // one of another kind than 1, 2, 23 or 24. inSwap: the other byte order.
    static bool ReadGroupData(const void* inData, size_t inSize, bool inSwap,
                              std::vector<std::pair<int32_t, int32_t>>& outPairs);

private:
    void _Read(const VJSONObject* inObject);
    void _ReadResources();
    // After reading: each member in one folder only (the first that names
    // it), and no loop of sub-folders.
    void _KeepOneParent();
    Object8ZGroup* _Find(const VString& inName);
    const Object8ZGroup* _FindByID(int32_t inID) const;
    bool _IsAncestor(const Object8ZGroup& inGroup, const VString& inOf, int inDepth) const;
    VJSONObject* _FileDefinition() const;
    [[nodiscard]] bool _Write();
    [[nodiscard]] bool _WriteGroup(const Object8ZGroup& inGroup);

    V8ZDatabase* fDatabase = nullptr;        // binary databases only
    CPseudoResContainer* fStore = nullptr;   // not owned: the database's
    VRefPtr<VFile> fFile;
    std::vector<Object8ZGroup> fGroups;
};

}   // namespace ovak
