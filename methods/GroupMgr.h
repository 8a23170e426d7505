// The Explorer groups of a database: one light object per design object
// (tables, forms, project methods, groups), a master list per kind that owns
// them, the tree of groups (folders) the developer files them into, and the
// trash, which renames what it holds so that the names stay free.
// A project keeps the tree in its groups file ("folders.json" in its sources
// folder, or the file its "foldersDefinitionFile" names): one object per
// group, by name, with the names of its sub-groups, tables, methods and
// forms, and "trash" for the trash (its methods and forms are the ones the
// method and form lists mark as trashed). A binary database keeps each
// group as a "#GRP" resource of its store (the group's identifier, its name
// the resource's name; 0 is the trash): the words 251, then (kind,
// identifier) pairs of tables (1), forms (24), methods (2) and sub-groups
// (23), then -1.
// Every path that puts a group into a group refuses the group itself and
// its descendants, and an object a stored form names a second time stays in
// the first group naming it: the groups always form a tree and an object is
// in at most one group.
// The database keeps one manager (InitGroupMgr), which the Explorer shows;
// the language commands make managers of their own on the stack, read
// from the stored form. Each change is written at once (a project's file
// too), and a change made by another manager makes the kept one read the
// groups again.
// Thread rule: the managers are used by the cooperative processes (one at
// a time holds the run token) and by a remote client's controller task;
// the Explorer groups design-object lock serializes writers.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <utility>
#include <vector>

#include "platform/core/VFile.h"
#include "platform/core/VJSONValue.h"
#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "platform/core/VRefPtr.h"

namespace ovak {

class CPseudoResContainer;
class GroupMgr;
class Object8ZGroup;
class Object8ZTrash;
class VContextualMenu;
class V8ZDatabase;
class V8ZProject;
class VDB8ZTableProxy;
class VFormList;
class VTree;

// The kinds of design objects; any other value is no kind.
enum EGroupObjType : int32_t {
    eGroupObj_Table = 1,
    eGroupObj_Method = 2,
    eGroupObj_Group = 23,
    eGroupObj_Form = 24,
    eGroupObj_SubForm = 31,
};

class Object8Z : public VObject {
public:
    // The style bit that marks a trashed object.
    static constexpr uint8_t kTrashedStyle = 2;

    Object8Z(GroupMgr* inOwner, int32_t inID) : fOwner(inOwner), fID(inID) {}
    ~Object8Z() override = default;
    Object8Z(const Object8Z&) = delete;
    Object8Z& operator=(const Object8Z&) = delete;

    virtual VString GetName() const = 0;
    virtual int32_t GetObjType() const = 0;
    virtual int32_t GetIconId() const = 0;
    virtual VDB8ZTableProxy* GetCritHandle() const { return nullptr; }
    // Appends the object's item to the tree (a group's item with a child
    // list of its members).
    virtual void BuildTreeItem(VTree* ioTree);
    // Whether the object may go into inTarget: never into its present
    // group, itself, or (for a group) one of its own descendants.
    virtual bool AllowGroup(const Object8Z* inTarget) const;
    // Moves the object into (true) or out of the trash in the structure,
    // the method files or the form folders; true when the object is now
    // in the asked state.
    [[nodiscard]] virtual bool SetTrashed(bool inTrash, bool inNotify) = 0;
    virtual void SetTrashStyle(bool inTrashed);
    virtual bool Deletable() const { return !IsTrashed(); }
    virtual bool Editable() const { return false; }
    virtual bool HasMethodsOrForms() const { return false; }
    virtual bool GetNameEditable() const { return !IsTrashed(); }
    // The Explorer's context menu of the object (one reference): the menu
    // definition of its kind, methods "ContextualMenuHomeExplorerMethods",
    // forms and subforms "ContextualMenuHomeExplorerForms", any other object
    // "ContextualMenuHomeExplorerDefault" for the home page's menu
    // (inMainMenu), else "ContextualMenuHomeExplorerDefault2"; a project
    // hides the copy and paste of forms and methods, which otherwise paste
    // only when inPasteable; a table form of a structure that may change
    // checks whether it is its table's input and output form, other forms
    // hide both. The first four flags are not read.
    virtual VContextualMenu* GetExplorerContextualMenu(bool, bool, bool, bool, bool inPasteable, bool inMainMenu) const;
    virtual bool FetchInfo() { return false; }
    virtual void ReleaseInfo() {}

    GroupMgr* GetOwner() const { return fOwner; }
    Object8ZGroup* GetParent() const { return fParent; }
    void _SetParent(Object8ZGroup* inParent) { fParent = inParent; }
    int32_t GetID() const { return fID; }
    uint8_t GetStyle() const { return fStyle; }
    bool IsTrashed() const { return (fStyle & kTrashedStyle) != 0; }
    uint8_t GetDisplayFlags() const { return fDisplayFlags; }
    void SetDisplayFlags(uint8_t inFlags) { fDisplayFlags = inFlags; }

    // "(" name ")" for n 0, "(" name "_" n ")" for the following ones.
    static void GetTrashedName(const VString& inName, VString& outName, int32_t inN);
    // The name without the parentheses of a trashed name; false (the name
    // unchanged) when it does not begin with "(" and end with ")".
    static bool GetRestoredName(const VString& inName, VString& outName);

protected:
    GroupMgr* fOwner;
    Object8ZGroup* fParent = nullptr;
    int32_t fID;
    uint8_t fDisplayFlags = 0;
    uint8_t fStyle = 0;
};

// An ordered map from identifier to object, walked by ascending identifier.
// A master list owns its objects; a group's lists only refer to them.
class Object8ZList : public VObject {
public:
    explicit Object8ZList(bool inOwns) : fOwns(inOwns) {}
    ~Object8ZList() override;
    Object8ZList(const Object8ZList&) = delete;
    Object8ZList& operator=(const Object8ZList&) = delete;

    // Lists the object under its identifier (an object listed there before
    // is no longer listed; a master list destroys it).
    void Add(Object8Z* inObject);
    // Takes the entry of that object out, nothing else.
    void Remove(Object8Z* inObject);
    // Ungroups the object from its group (written), destroys it (master
    // lists) and removes the entry.
    void DeleteByID(int32_t inID);
    Object8Z* FindByID(int32_t inID) const;
    void DeleteAll();
    // Clears the parent of every object and empties the list.
    void UnGroup();
    size_t GetCount() const { return fObjects.size(); }
    void GetObjects(std::vector<Object8Z*>& outObjects) const;
    // By name, with the diacritic-sensitive comparison.
    void GetObjectsSortedByName(std::vector<std::pair<VString, Object8Z*>>& outObjects) const;
    // Binary searches on such a vector, diacritics ignored.
    static bool FindByName(const std::vector<std::pair<VString, Object8Z*>>& inSorted, const VString& inName);
    static Object8Z* GetByName(const std::vector<std::pair<VString, Object8Z*>>& inSorted, const VString& inName);

private:
    std::map<int32_t, Object8Z*> fObjects;
    bool fOwns;
};

class Object8ZTable : public Object8Z {
public:
    Object8ZTable(GroupMgr* inOwner, int16_t inTable) : Object8Z(inOwner, inTable) {}
    VString GetName() const override;
    int32_t GetObjType() const override { return eGroupObj_Table; }
    int32_t GetIconId() const override { return 600; }
    VDB8ZTableProxy* GetCritHandle() const override;
    [[nodiscard]] bool SetTrashed(bool inTrash, bool inNotify) override;
    bool Editable() const override { return !IsTrashed(); }
    // Renames the engine table (in the manager's engine context).
    [[nodiscard]] bool SetTableName(const VString& inName);
};

class Object8ZMethod : public Object8Z {
public:
    Object8ZMethod(GroupMgr* inOwner, int32_t inID) : Object8Z(inOwner, inID) {}
    VString GetName() const override;
    int32_t GetObjType() const override { return eGroupObj_Method; }
    // The method information's icon (0 without one).
    int32_t GetIconId() const override;
    [[nodiscard]] bool SetTrashed(bool inTrash, bool inNotify) override;
    bool Editable() const override { return !IsTrashed(); }
};

class Object8ZForm : public Object8Z {
public:
    // inTable: null for a project form.
    Object8ZForm(GroupMgr* inOwner, VDB8ZTableProxy* inTable, int32_t inID) : Object8Z(inOwner, inID), fTable(inTable)
    {}
    // A project form: its name; a table form: "[" table "]" form.
    VString GetName() const override;
    int32_t GetObjType() const override { return eGroupObj_Form; }
    int32_t GetIconId() const override { return Editable() ? 601 : 624; }
    VDB8ZTableProxy* GetCritHandle() const override { return fTable; }
    [[nodiscard]] bool SetTrashed(bool inTrash, bool inNotify) override;
    // Not trashed, and for a table form neither of its table's defaults.
    bool Deletable() const override;
    bool Editable() const override { return !IsTrashed(); }
    void BuildTreeItem(VTree* ioTree) override;
    // The table's name; for a subform the decorated name of its field.
    virtual VString GetTableName() const;
    // The form's own name in its list (empty when the list lost it).
    VString GetFormName() const;
    VFormList* GetFormList() const;
    void _SetTable(VDB8ZTableProxy* inTable) { fTable = inTable; }

private:
    VDB8ZTableProxy* fTable;
};

// A form of a subtable: kept with the forms, its list is the subtable's.
class Object8ZSubForm : public Object8ZForm {
public:
    // inSubTable: the subtable of inMaster's field inField.
    Object8ZSubForm(GroupMgr* inOwner, VDB8ZTableProxy* inMaster, int16_t inField, VDB8ZTableProxy* inSubTable,
                    int32_t inID)
        : Object8ZForm(inOwner, inSubTable, inID), fMaster(inMaster), fField(inField)
    {}
    // "[" table "]" field "'" form.
    VString GetName() const override;
    int32_t GetObjType() const override { return eGroupObj_SubForm; }
    // "[" table "]" field.
    VString GetTableName() const override;
    // Only a table form's item is labelled as a default form.
    void BuildTreeItem(VTree* ioTree) override { Object8Z::BuildTreeItem(ioTree); }
    VDB8ZTableProxy* GetMaster() const { return fMaster; }
    int16_t GetField() const { return fField; }

private:
    VDB8ZTableProxy* fMaster;
    int16_t fField;
};

class Object8ZGroup : public Object8Z {
public:
    Object8ZGroup(GroupMgr* inOwner, int32_t inID, const VString& inName);
    ~Object8ZGroup() override;

    VString GetName() const override { return fName; }
    int32_t GetObjType() const override { return eGroupObj_Group; }
    int32_t GetIconId() const override { return 620; }
    void BuildTreeItem(VTree* ioTree) override;
    bool AllowGroup(const Object8Z* inTarget) const override;
    [[nodiscard]] bool SetTrashed(bool inTrash, bool inNotify) override;
    void SetTrashStyle(bool inTrashed) override;
    bool Deletable() const override;
    bool HasMethodsOrForms() const override;
    virtual bool IsTrash() const { return false; }

    // The list of a kind (forms and subforms share one); null for no kind.
    Object8ZList* GetList(int32_t inKind);
    const Object8ZList* GetList(int32_t inKind) const;
    size_t GetCount() const;
    // Whether inObject is one of this group's sub-groups, at any depth.
    bool IsAncestry(const Object8Z* inObject) const;
    // The names of the members of a kind, in name order.
    void GetMemberNames(int32_t inKind, std::vector<VString>& outNames) const;

    // Lists the object here (no detaching, no writing; callers detach).
    void Group(Object8Z* inObject);
    // Takes the object out (in the trash its trashed style goes too) and
    // writes the group unless inNoWrite.
    virtual void UnGroup(Object8Z* inObject, bool inNoWrite);
    // The readers of the stored forms: the object of the master list joins
    // with this group's trashed state; a group only when it has no group
    // yet, is not this one and this one is not inside it.
    void GroupTable(int32_t inID);
    void GroupMethod(int32_t inID);
    void GroupForm(int32_t inID);
    void GroupGroup(int32_t inID);
    // An object read from a stored form joins: one already in another
    // group stays there (with one line on the standard error).
    void GroupRead(Object8Z* inObject);
    void ClearGroup();

    void SetName(const VString& inName, bool inNotify);
    // Stores the group (a binary database's resource, at once; a
    // project's file at the manager's next save) and sets the mark.
    void WriteGroup(bool inNotify);
    void ReadGroupFromResource(CPseudoResContainer* inStore);
    // A remote client's re-reading after a notice: nothing when the
    // resource's stamp is the one last read; else the group takes the
    // resource's name and members (each leaving the group it was in), and
    // the lists of the methods and forms that entered or left the trash
    // are read again.
    void UpdateFromResource(CPseudoResContainer* inStore);
    uint32_t GetStamp() const { return fStamp; }
    void ReadGroupFromJSON(const VJSONObject* inObject);
    [[nodiscard]] bool WriteGroupToJSON(VJSONObject* ioObject) const;
    // Groups each named group that is neither this one nor one of its
    // ancestors (one leaving the group it was in).
    void ImportGroups(const VJSONArray* inNames);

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

protected:
    void _ReadListFromJSON(const VJSONObject* inObject, const char* inKey, int32_t inKind);
    VString fName;
    Object8ZList fTables{false};
    Object8ZList fForms{false};
    Object8ZList fMethods{false};
    Object8ZList fGroups{false};
    uint32_t fStamp = 0;   // of the resource as last read or written
};

class Object8ZTrash : public Object8ZGroup {
public:
    Object8ZTrash(GroupMgr* inOwner, const VString& inName) : Object8ZGroup(inOwner, 0, inName) {}
    int32_t GetIconId() const override { return 463; }
    bool IsTrash() const override { return true; }
    [[nodiscard]] bool SetTrashed(bool, bool) override { return false; }
    bool Deletable() const override { return false; }
    bool GetNameEditable() const override { return false; }
};

class GroupMgr : public VObject {
public:
    static constexpr uint32_t kGroupResourceType = 0x23475250;   // "#GRP"

    // The trash confirmation's answers.
    enum EConfirm : int32_t { kConfirm_OK = 1, kConfirm_NoForAll = 2, kConfirm_Cancel = 3, kConfirm_YesForAll = 4 };
    // Asks the developer (the "DaccordTous" dialog): one of EConfirm.
    using ConfirmProc = int32_t (*)(const VString& inMessage);
    static void SetConfirmProc(ConfirmProc inProc);
    // The Explorer's groups and trash lists of a database (null: none).
    using TreesProc = void (*)(const V8ZDatabase* inDatabase, VTree*& outGroups, VTree*& outTrash);
    static void SetTreesProc(TreesProc inProc);

    // The groups of the database with its tables, forms and methods (Init).
    explicit GroupMgr(V8ZDatabase* inDatabase);
    // The groups of a project file without a database: groups only.
    explicit GroupMgr(const V8ZProject* inProject);
    ~GroupMgr() override;
    GroupMgr(const GroupMgr&) = delete;
    GroupMgr& operator=(const GroupMgr&) = delete;

    // The manager a database keeps: made with the default groups, or those
    // of inGroupsFile, when the database is being created and has none.
    static GroupMgr* InitGroupMgr(V8ZDatabase* inDatabase, bool inCreating, const VFile* inGroupsFile);
    static GroupMgr* GetGroupManager(const V8ZDatabase* inDatabase);
    static void DestroyGroupMgr(const V8ZDatabase* inDatabase);

    // Told of every form put in the trash: its database, its table (0 for
    // a project form) and its number. AddFormTrashedListener answers the
    // number RemoveFormTrashedListener takes.
    using FormTrashedListener = std::function<void(const V8ZDatabase*, int16_t, int32_t)>;
    static int32_t AddFormTrashedListener(FormTrashedListener inListener);
    static void RemoveFormTrashedListener(int32_t inID);
    static void NotifyFormTrashed(const V8ZDatabase* inDatabase, int16_t inTable, int32_t inFormID);

    // Reads everything again (the kept manager after another one changed
    // the groups, or after the structure, methods or forms changed), then
    // rebuilds the Explorer's lists.
    void Reload();

    V8ZDatabase* GetDatabase() const { return fDatabase; }
    // The store of a binary database's groups; null in a project.
    CPseudoResContainer* GetResourceManager() const { return fStore; }
    Object8ZTrash* GetTrash() const { return fTrash; }

    Object8ZList* GetList(int32_t inKind);
    Object8Z* GetObjFromObjType(int32_t inKind, int32_t inID) const;
    Object8ZMethod* GetMethod(int32_t inID) const;
    Object8ZGroup* GetGroup(int32_t inID) const;
    // The groups in identifier order (not the trash).
    std::vector<Object8ZGroup*> GetGroups() const;
    // Diacritics and case ignored; trashed groups under their trashed names.
    Object8ZGroup* FindGroupByName(const VString& inName) const;
    Object8Z* GetDoublon(int32_t inKind, const VString& inName) const;
    // The group (not the trash) holding a project method, or null.
    Object8ZGroup* FindGroupOfMethod(const VString& inMethod) const;

    void AddMethod(int32_t inID, bool inNotify);
    void AddProjectForm(int32_t inID, bool inNotify);
    void AddTableForm(VDB8ZTableProxy* inTable, int32_t inID, bool inNotify);
    // A form of the subtable of inTable's field inField; nothing when that
    // field has no subtable.
    void AddSubForm(VDB8ZTableProxy* inTable, int16_t inField, int32_t inID, bool inNotify);
    void AddTable(int16_t inTable);
    void DelMethod(int32_t inID);
    void DelForm(int32_t inID);
    void DelTable(int16_t inTable);

    Object8ZGroup* GetTargetGroup(int32_t inKind) const;
    void SetTargetGroup(Object8ZGroup* inGroup, int32_t inKind);

    // Moves one object (restoring or trashing it on the way); false when
    // refused. Group writes the destination unless inNoWrite and rebuilds
    // the Explorer's lists when asked.
    [[nodiscard]] bool _Group(Object8Z* inObject, Object8ZGroup* inGroup, bool inForce);
    [[nodiscard]] bool Group(Object8Z* inObject, Object8ZGroup* inGroup, bool inRebuildTree, bool inForce,
                             bool inNoWrite);
    [[nodiscard]] bool UnGroup(Object8Z* inObject, bool inRebuildTree, bool inNoWrite);
    // The moves the developer starts: the remembered answers are cleared
    // first, the groups saved after.
    [[nodiscard]] bool MoveToTrash(Object8Z* inObject);
    [[nodiscard]] bool RestoreFromTrash(Object8Z* inObject, Object8ZGroup* inGroup);

    Object8ZGroup* NewGroup(const VString& inName, bool inRebuildTree);
    // inName, or the first "name_n" no object of that kind has (true).
    bool GetUniqueName(int32_t inKind, const VString& inName, VString& outName) const;
    // Localized string 437/kind: parenthesized runs removed with the flag,
    // else only the parentheses.
    static void GetObjectName(int32_t inKind, VString& outName, bool inWithoutParenthesizedParts);
    // The default groups: one root holding the tables, forms and methods
    // groups, with every object filed.
    void NewRootGroups();

    // The Explorer's lists: ungrouped objects and the groups at the top;
    // the trash's members in the trash list.
    void ReBuildHTree();
    void UpdateGroupesTree(VTree* ioTree);
    void UpdateTrashTree(VTree* ioTree);
    void AddToTree(const Object8ZList& inList, VTree* ioTree, bool inOnlyUngrouped);

    // The forms of a table being removed go into the trash.
    void DeleteForms(VFormList* inForms, const std::vector<int32_t>& inIDs);

    // Replaces each "^" of the message by the next argument, left to right.
    static VString MakeMessage(const VString& inMessage, const std::vector<VString>& inArguments);
    // Asks the developer, following the remembered answers: whether to go on.
    bool Confirm(const VString& inMessage, bool inReplacing);
    void ClearRememberedAnswers();
    bool IsNoForAll() const { return fNoForAll; }

    // The project's groups file: written when the groups changed; false
    // when it could not be (the mark stays).
    [[nodiscard]] bool SaveGroupsToJSONIfNecessary();
    bool IsGroupsModified() const { return fGroupsModified; }
    void SetGroupsModified() { fGroupsModified = true; }
    VJSONObject* RetainJSONDefinition() const;

    // Language services by name.
    // Takes the method out of its group, then puts it into the group of
    // that name (an empty name leaves it at the root). False when the
    // group is unknown (nothing changes) or the groups cannot be written.
    [[nodiscard]] bool MoveMethod(const VString& inMethod, const VString& inFolder);
    // The group tree as one object: "folders", the names of the groups
    // that are not trashed, in identifier order; "groups", for each of
    // them with sub-groups, the array of their names.
    VJSONObject* ExportGroups() const;
    // Makes the groups of "folders" that do not exist yet, then puts into
    // each group of "groups" the groups its array names (not itself nor
    // one of its ancestors). False when the groups cannot be written.
    [[nodiscard]] bool ImportGroups(const VJSONObject* inGroups);

    // A remote client's notice of another client's change (action, id,
    // group, table, parameter); nothing on a database that is not remote.
    void UpdateFromInfoStructFromControllerTask(int32_t inAction, int32_t inID, int32_t inGroupID, int32_t inTableID,
                                                int32_t inParameter);

    // Decodes the data of a group resource: true for at least 8 bytes, a
    // multiple of 4, whose first half-word is 251; the pairs are read until
    // one of another kind than 1, 2, 23 or 24. inSwap: the other byte order.
    static bool ReadGroupData(const void* inData, size_t inSize, bool inSwap,
                              std::vector<std::pair<int32_t, int32_t>>& outPairs);

    // Change marks of the kinds.
    bool fMethodsChanged = false, fTablesChanged = false, fFormsChanged = false, fTablesRemoved = false;
    void MarkChanged(int32_t inKind);

    // For the objects.
    bool IsRemote() const;
    void SendNotice(int32_t inAction, int32_t inID, int32_t inGroupID, int32_t inTableID, int32_t inParameter) const;
    int32_t NextGroupID();

private:
    void Init();
    void _InitFromResources();
    void _InitFromJSON();
    bool _LoadFromJSON();
    void _GroupTrashedFormsAndMethods();
    Object8ZGroup* AddGroupFromResource(int32_t inID, const VString& inName);
    void _AddForm(VDB8ZTableProxy* inTable, int32_t inID, bool inNotify);
    // Each change ends here: a project's file is written at once, so that
    // the language's managers and the kept one read the same tree.
    bool _Flush();
    void _Clear();
    // Marks an operation in progress: a reload asked meanwhile (a notice
    // that a change of the operation itself sent, as deleting a form does)
    // waits for the outermost operation to end, so no object is destroyed
    // while one of its own operations runs.
    class StMoveUnderWay {
    public:
        explicit StMoveUnderWay(GroupMgr& ioManager) : fManager(ioManager) { ++fManager.fBusy; }
        ~StMoveUnderWay();
        StMoveUnderWay(const StMoveUnderWay&) = delete;
        StMoveUnderWay& operator=(const StMoveUnderWay&) = delete;

    private:
        GroupMgr& fManager;
    };
    int32_t fBusy = 0;
    bool fReloadPending = false;

    V8ZDatabase* fDatabase = nullptr;
    CPseudoResContainer* fStore = nullptr;   // not owned: the database's
    VRefPtr<VFile> fFile;                    // a project's groups file
    Object8ZList fTables{true};
    Object8ZList fForms{true};
    Object8ZList fMethods{true};
    Object8ZList fGroups{true};
    Object8ZTrash* fTrash = nullptr;
    Object8ZGroup* fTargetTables = nullptr;
    Object8ZGroup* fTargetMethods = nullptr;
    Object8ZGroup* fTargetForms = nullptr;
    Object8ZGroup* fTargetDefault = nullptr;
    int32_t fGroupCounter = 0;
    bool fGroupsModified = false;
    bool fNoForAll = false, fYesForAllReplace = false, fYesForAllRename = false;
};

}   // namespace ovak
