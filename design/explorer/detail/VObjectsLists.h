// The shared design-object lists of the open host database: one set of
// hierarchical lists that mirror its tables with their fields and forms, its
// project methods, triggers, REST tables, project forms, choice lists, menu
// bars and picture library. Editors and the Explorer take these lists
// instead of building their own; the object also serves the object icons
// and field-kind icons of every design tree. A list is built the first time
// it is asked for and is then kept in step with stamps and IDs, so that its
// items (and the views' selection on them) survive updates.
// Thread rule: no lock of its own; its operations run on the caller's task
// (the process that saved a design object, the Design process for forms,
// the controller task of a remote client for structure changes).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "platform/core/VFilePath.h"
#include "platform/core/VObject.h"
#include "platform/core/VPictureValue.h"
#include "platform/core/VRefPtr.h"
#include "values/VTree.h"

class V8ZPictureProxy;

namespace ovak {

class V8ZDatabase;
class VDB8ZTableProxy;
class VFormList;
class VFormInfoMinimal;

// The kinds of shared lists (their position in the object's table).
enum EObjectsListKind : int32_t {
    kObjectsList_TablesFields = 1,
    kObjectsList_TablesForms = 2,
    kObjectsList_Methods = 3,
    kObjectsList_Enums = 4,
    kObjectsList_MenuBars = 5,
    kObjectsList_Pictures = 6,
    kObjectsList_TablesFormsMethods = 7,
    kObjectsList_None = 9,
    kObjectsList_ProjectForms = 10,
    kObjectsList_Triggers = 12,
    kObjectsList_REST = 15,
};

// Icon numbers the shared lists give their items.
namespace objicon {
inline constexpr int32_t kTable = 600;
inline constexpr int32_t kForm = 601;
inline constexpr int32_t kMethod = 602;
inline constexpr int32_t kFolder = 620;
inline constexpr int32_t kTableInMethods = 621;
inline constexpr int32_t kFormInMethods = 624;
inline constexpr int32_t kSubTable = 157;
inline constexpr int32_t kSubTableAlt = 1157;
inline constexpr int32_t kComponent = 610;
inline constexpr int32_t kComponentEntry = 609;
inline constexpr int32_t kPlugin = 2131;
inline constexpr int32_t kMenuBar = 923;
inline constexpr int32_t kChoiceList = 924;
inline constexpr int32_t kPicture = 925;
}   // namespace objicon

// One shared list with its counters.
class SharedTree {
public:
    SharedTree(int32_t inKind, V8ZDatabase* inListsDatabase);
    ~SharedTree();
    SharedTree(const SharedTree&) = delete;
    SharedTree& operator=(const SharedTree&) = delete;

    VTree* GetTree() const { return fTree; }
    int32_t GetKind() const { return fKind; }
    int32_t GetUseCount() const { return fUseCount; }
    void IncrementUseCount() { ++fUseCount; }
    int32_t GetItemCounter() const { return fItemCounter; }
    void ResetItemCounter() { fItemCounter = 0; }
    int32_t NextItemReference() { return ++fItemCounter; }
    int32_t GetChangeCounter() const { return fChangeCounter; }
    void Changed() { ++fChangeCounter; }

private:
    VTree* fTree;   // one count
    int32_t fKind;
    int32_t fUseCount = 0;
    int32_t fItemCounter = 0;
    int32_t fChangeCounter = 0;
};

// The stamp and additional text of list items (kept in the item's custom
// data beside X and Xl).
namespace objlist {
int32_t GetItemStamp(const VTreeItem* inItem);
void SetItemStamp(VTreeItem* inItem, int32_t inStamp);
VString GetItemAdditionalText(const VTreeItem* inItem);
void SetItemAdditionalText(VTreeItem* inItem, const VString& inText);
// The first item at any depth whose object is inObject and whose X is inX
// (any X with inAnyX); its list in outList when given. Null when none.
VTreeItem* FindItem(VTree* inList, const void* inObject, int32_t inX, bool inAnyX, VTree** outList = nullptr);
}   // namespace objlist

class VObjectsLists : public VObject {
public:
    static constexpr int kListCount = 19;

    // The one instance (null while no host database is open).
    static VObjectsLists* Get();
    // Made at the late initialisation of the host database: its lists are
    // made on inListsDatabase (the built-in dialogs' base, or null), its
    // pictures read from inResourcesFolder (the application's resources).
    static VObjectsLists* Create(V8ZDatabase* inHost, V8ZDatabase* inListsDatabase, const VFilePath& inResourcesFolder);
    // At closing: the instance goes and the pointer is cleared.
    static void Destroy();

    V8ZDatabase* GetHost() const { return fHost; }
    // The list of a kind (1 to 19), null for another.
    SharedTree* GetSharedTree(int32_t inKind) const;

    // The tables-and-fields list, retained for the caller: filled in full
    // the first time it is asked for.
    VTree* GetTablesFieldsTree();
    // The sub-list of a table's item in the tables-and-fields list (null
    // when the table has none), as the item stored it.
    VTree* GetTableFieldsTree(short inTable) const;

    // Icons.
    void SetItemIcon(VTreeItem* ioItem, int32_t inIcon);
    // A new reference (owned by the caller) on the picture of the icon.
    V8ZPictureProxy* CreateIconPictureProxy(int32_t inIcon);
    std::shared_ptr<const VPicture> GetIconPicture(int32_t inIcon);
    static V8ZPictureProxy* CreatePictureProxyIconFromFieldType(unsigned char inKind);
    V8ZPictureProxy* _CreatePictureProxyIconFromFieldType(unsigned char inKind) const;
    std::shared_ptr<const VPicture> GetFieldKindPicture(unsigned char inKind) const;

    // Updates.
    void UpdateFieldInList(VDB8ZTableProxy* inTable);
    void UpdateProcInList(int32_t inMethodID);
    void UpdateFormInList(VDB8ZTableProxy* inTable, int32_t inFormID);
    void UpdateEnumsInList(int32_t inUnused);
    void UpdateMenusInList(short inUnused);
    void ReBuildListe(SharedTree* ioList);

    bool IsUsedTablesFormsListe() const { return fLists[kObjectsList_TablesForms - 1]->GetUseCount() > 0; }
    bool IsUsedMethodsListe() const { return fLists[kObjectsList_Methods - 1]->GetUseCount() > 0; }
    bool IsUsedFormsProcsListe() const { return fLists[kObjectsList_TablesFormsMethods - 1]->GetUseCount() > 0; }
    bool IsUsedEnumsListe() const { return fLists[kObjectsList_Enums - 1]->GetUseCount() > 0; }
    // Marks a list as used (a window that shows it) without building it.
    void UseList(int32_t inKind);

    // Builders of the catalogue lists.
    void BuildEnumsListe();
    void BuildMenusListe();
    void BuildPictsListe();

    // The default-form marker of a form name of a table (one character or
    // empty).
    static VString GetFormTreeItemSuffix(VDB8ZTableProxy* inTable, const VString& inName, bool inRaw);

    ~VObjectsLists() override;

    // Whether the form (of the table, none: a project form) has a form
    // method: the method file beside a project form's file, the method a
    // binary form's record names.
    bool HasFormMethod(VDB8ZTableProxy* inTable, int32_t inFormID, const VString& inName) const;
    // The names of the objects of a project's form (the table's, none: a
    // project form) that have a method (the files of its "ObjectMethods"
    // folder), sorted; none for a binary database's.
    std::vector<VString> GetObjectMethodNames(VDB8ZTableProxy* inTable, const VString& inFormName) const;
    // The forms that have a form method, as (table number, form number):
    // the project forms (table 0), then each table's, in list order; the
    // forms the methods page's folder of form methods shows.
    std::vector<std::pair<int16_t, int32_t>> GetFormsWithMethods() const;
    // The methods page's folders (database methods, triggers, form methods)
    // made again from the host, when the methods list is in use.
    void UpdateMethodFolders();

private:
    VObjectsLists(V8ZDatabase* inHost, V8ZDatabase* inListsDatabase, const VFilePath& inResourcesFolder);

    SharedTree* List(int32_t inKind) const { return fLists[inKind - 1].get(); }
    void addarraytree(short inTable, VTree* inTree);

    // Tables.
    void _UpdateTableInTablesList(VDB8ZTableProxy* inTable);
    void _UpdateTablesListItem(VTree* inList, VTreeItem* ioItem, int32_t inStamp, bool inForce);
    void _UpdateTableFieldsTree(VTree* inList, VDB8ZTableProxy* inTable);
    void _UpdateFieldItem(VTreeItem* ioItem, VDB8ZTableProxy* inTable, short inField);
    void _UpdateTableInOtherList(int32_t inKind, VDB8ZTableProxy* inTable, bool inForce);
    void _UpdateOtherTableItem(int32_t inKind, VTree* inList, VTreeItem* ioItem, int32_t inStamp, bool inForce);
    void _UpdateTableInTablesFormsList(VDB8ZTableProxy* inTable, bool inForce)
    {
        _UpdateTableInOtherList(kObjectsList_TablesForms, inTable, inForce);
    }
    void _UpdateTableInTablesFormsMethodsList(VDB8ZTableProxy* inTable, bool inForce)
    {
        _UpdateTableInOtherList(kObjectsList_TablesFormsMethods, inTable, inForce);
    }
    void _UpdateTableInTriggersList(VDB8ZTableProxy* inTable)
    {
        _UpdateTableInOtherList(kObjectsList_Triggers, inTable, false);
    }
    VTreeItem* _RefreshOwnerItem(int32_t inKind, VTree* inList, VDB8ZTableProxy* inTable);

    // Forms.
    void _UpdateTableFormsTree(VTree* ioList, VDB8ZTableProxy* inTable);
    void _UpdateFormsTree(VTree* ioList, VDB8ZTableProxy* inTable, VFormList* inForms);
    void _UpdateFormsTreeByName(VTree* ioList, VDB8ZTableProxy* inTable, VFormList* inForms);
    void _UpdateFormsTreeItem(VTreeItem* ioItem, VDB8ZTableProxy* inTable, VFormList* inForms);
    void _UpdateFormInProjectsFormsList(int32_t inFormID);
    bool _UpdateFormItemStep(VTree* inList, VDB8ZTableProxy* inTable, int32_t inFormID);
    VTree* _NewTree() const;

    // Methods and REST.
    void _UpdateMethodInMethodsList(int32_t inMethodID);
    void _UpdateMethodItem(VTreeItem* ioItem, int32_t inMethodID);
    void _UpdateMethodFolders(VTree* ioList, SharedTree* ioShared);
    // The methods page's row of the form (in the form methods' folder) is
    // as the form is: there with its name while it has a form method,
    // absent otherwise. False for form 0 (some form of the table changed).
    bool _FormMethodRowIsCurrent(VDB8ZTableProxy* inTable, int32_t inFormID) const;
    // Calls inDo for each form that has a form method, in the order of
    // GetFormsWithMethods (the table null for a project form).
    void _ForEachFormWithMethod(const std::function<void(VDB8ZTableProxy*, const VFormInfoMinimal&)>& inDo) const;
    void _UpdateMethodInRESTMethodsList(int32_t inMethodID);
    void _UpdateTableInRESTMethodsList(VDB8ZTableProxy* inTable);
    bool _AddRESTTable(VDB8ZTableProxy* inTable);

    V8ZDatabase* fHost;
    V8ZDatabase* fListsDatabase;
    VFilePath fResources;
    std::unique_ptr<SharedTree> fLists[kListCount];
    std::vector<VRefPtr<VTree>> fTableFields;   // by table number - 1
    std::map<unsigned char, std::shared_ptr<const VPicture>> fFieldKindPictures;
    std::map<int32_t, std::shared_ptr<const VPicture>> fIcons;
    int32_t fLastStructureStamp = 0;
};

}   // namespace ovak
