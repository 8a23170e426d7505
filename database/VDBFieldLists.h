// The structure as hierarchical lists for the dialogs and editors: the
// fields of a table, the structure tree of a table (expanded subtables and
// the tables reached through many-to-one relations), every table with its
// fields, and a table with every table related to it (through the related
// tables graph). Items carry the identifier table * 65536 + field, the
// proxy as object, the custom data "X" and a font style (1 indexed, 2
// expanded subtable).
// Thread rule: reads the shared structure mirror; the trees belong to the
// caller's task.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "platform/core/VObject.h"

namespace ovak {
class VDB8ZTableProxy;
class VTree;
}  // namespace ovak

// The kind of list.
enum eFieldListKind : int {
    eFieldListKind_OneTable = 1,        // the fields of one table
    eFieldListKind_StructureTree = 2,   // fields, subtables, many-to-one tables
    eFieldListKind_AllTables = 3,       // every table with its fields
    eFieldListKind_RelatedTables = 4    // the table and every table related to it
};

// Field list flags.
enum : unsigned int {
    kFieldList_SortByName = 0x01,      // sort when no titles define an order
    kFieldList_NoSubTables = 0x02,
    kFieldList_NoBlobs = 0x04,
    kFieldList_UseTitles = 0x08,       // titles of the structure for false; hidden left out
    kFieldList_NoTexts = 0x10,
    kFieldList_NoPictures = 0x20,
    kFieldList_NoObjects = 0x40
};

// Empties the tree and fills it for the kind (a null proxy gives kind 3).
void wFillFieldTree(ovak::VDB8ZTableProxy* inTable, eFieldListKind inKind, unsigned int inFlags, ovak::VTree* ioTree,
                    int& ioNextItemRef);

// The structure tree of one table, four levels of expansion deep.
// inExcludedKinds: bytes each holding a language kind plus 1, ended by 0
// (null: none excluded). inIgnored is not read; without icons support in
// this layer inWithIcons is not read either.
void RemplisFields(ovak::VDB8ZTableProxy* inTable, ovak::VTree* ioTree, unsigned char inExpandSubtables,
                   unsigned char inIgnored, unsigned char inFollowRelations, unsigned char inUseTitles,
                   unsigned char inWithIcons, char* inExcludedKinds, int& ioNextItemRef, bool inSecondStructure);

// The fields of one table into a tree; with inFollowRelations and a
// tables tree, each table reached through a many-to-one relation is
// appended to that tree once (inDone keeps the tables already appended).
void wFillFieldListOneFileTree(ovak::VDB8ZTableProxy* inTable, unsigned int inFlags, ovak::VTree* ioTree,
                               bool inFollowRelations, ovak::VTree* ioTablesTree,
                               std::set<ovak::VDB8ZTableProxy*>* ioDone);

// One table item with its fields as children.
void AppendTableAndFieldsToTablesList(ovak::VDB8ZTableProxy* inTable, unsigned int inFlags, ovak::VTree* ioTree,
                                      bool inFollowRelations, std::set<ovak::VDB8ZTableProxy*>* ioDone);

// The excluded-kinds bytes of the structure tree for the flags (kinds plus
// 1, ended by 0); empty when no flag excludes a kind.
std::string db_ExcludedKindsForFlags(unsigned int inFlags);

// The graph of the tables joined by many-to-one relations.
class VRelatedTablesList : public ovak::VObject {
public:
    class VRelatedTable : public ovak::VObject {
    public:
        explicit VRelatedTable(ovak::VDB8ZTableProxy* inTable) : fTable(inTable) {}
        ovak::VDB8ZTableProxy* GetTable() const { return fTable; }
        const std::set<VRelatedTable*>& GetForward() const { return fForward; }
        const std::set<VRelatedTable*>& GetBackward() const { return fBackward; }

    private:
        friend class VRelatedTablesList;
        ovak::VDB8ZTableProxy* fTable;
        std::set<VRelatedTable*> fForward;    // the tables this one's fields lead to
        std::set<VRelatedTable*> fBackward;   // the tables whose fields lead here
    };

    VRelatedTablesList(unsigned int inFlags, bool inUseTitles) : fFlags(inFlags), fUseTitles(inUseTitles) {}
    ~VRelatedTablesList() override;
    VRelatedTablesList(const VRelatedTablesList&) = delete;
    VRelatedTablesList& operator=(const VRelatedTablesList&) = delete;

    void Build();
    // Every table joined to inTable's by relations in either direction;
    // inTable itself only when a cycle leads back to it.
    void GetRelatedTables(ovak::VDB8ZTableProxy* inTable, std::set<ovak::VDB8ZTableProxy*>& outTables) const;
    const VRelatedTable* GetNode(ovak::VDB8ZTableProxy* inTable) const;

private:
    void _ResolveOneTable(VRelatedTable* inNode);
    void _GetRelatedTables(const VRelatedTable* inNode, std::set<ovak::VDB8ZTableProxy*>& ioTables,
                           std::set<const VRelatedTable*>& ioWalked) const;

    unsigned int fFlags;
    bool fUseTitles;
    std::map<ovak::VDB8ZTableProxy*, VRelatedTable*> fTables;   // owns the nodes
};
