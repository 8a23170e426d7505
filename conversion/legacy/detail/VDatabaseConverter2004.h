// The model of a structure of the older resource format: its parameters
// ("PR8Z" 0 of the older layout), table names ("WN8Z" 0), table records
// ("FI8Z", a 30-byte header and 66-byte field records), sort order
// ("TRI2" -3), comparison option ("cmps" -1) and trashed tables ("#GRP" 0).
// Subtables become ordinary tables numbered after the main tables; every
// table, field, index and relation gets one UUID for the whole conversion;
// the names the catalog carries are answered here.
// Every block is copied out of its container and read with its lengths
// checked: a table record shorter than its field count asks for is an empty
// entry.
// Thread rule: a converter belongs to the task that converts.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "platform/core/VUUID.h"

namespace ovak {

class CPseudoResContainer;
class VFile;
class VValueBag;

// One loaded table record ("FI8Z"): its bytes and where it came from.
struct VLegacyTableRecord {
    std::vector<uint8_t> fBytes;
    int16_t fResourceID = 0;
    int16_t fHeaderNumber = 0;   // the table number of a main table, 0 for a subtable
    int16_t FieldCount() const;
    // The 66 bytes of field inField (from 1), or null outside the record.
    const uint8_t* Field(int32_t inField) const;
};

class VDatabaseConverter2004 : public VObject {
public:
    // The kinds of objects that get UUIDs.
    enum EUUIDKind : uint16_t {
        kUUID_Table = 0,
        kUUID_Field = 1,
        kUUID_Relation = 2,
        kUUID_SubtableRelation = 4,
        kUUID_Index = 5,
        kUUID_SubtableKey = 6,
    };
    static constexpr uint8_t kLegacySubtableType = 7;

    VDatabaseConverter2004();
    ~VDatabaseConverter2004() override;

    // Loads the structure of inContainer (not owned, kept until Unload);
    // false without a parameters resource.
    bool Load(CPseudoResContainer* inContainer);
    void Unload();
    // Preloads the UUIDs of tables, fields and indexes from an XML
    // structure definition (relations get new ones); nothing for no file or
    // a file that is not a definition.
    void LoadXMLDefinitionFileForUUIDs(VFile* inFile);
    // The same from the definition's bag.
    void LoadDefinitionForUUIDs(const VValueBag& inDefinition);
    const VUUID& GetBaseUUID() const { return fBaseUUID; }
    // The position of a subtable's key field in the definition (0: none).
    int32_t GetKeyFieldPosition(const VUUID& inTable) const;

    // The record of main table inTable (from 1), null when missing.
    const VLegacyTableRecord* GetTableRecord(int32_t inTable) const;
    // The subtable record held by field inField of a main table, or null.
    const VLegacyTableRecord* GetSubtableRecord(const VLegacyTableRecord* inParent, int32_t inField) const;
    int16_t CountMainTables() const { return fTableCount; }
    int32_t CountSubtables() const { return int32_t(fSubtables.size()); }

    // Numbering: the number in the converted database (0 for a record the
    // converter does not hold) and the source key (table, subtable field).
    int16_t _GetDestinationTableNo(const VLegacyTableRecord* inRecord) const;
    void _GetSourceTableNo(const VLegacyTableRecord* inRecord, int16_t* outTable, int16_t* outSubtableField) const;
    // Appends the destination numbers of the subtables of main table
    // inTable; true when there is any.
    bool GetSubTableList(int32_t inTable, std::vector<int32_t>& outTables) const;
    const std::vector<int16_t>& GetTrashedTables() const { return fTrashed; }
    int32_t GetDialect() const { return fDialect; }
    bool GetComparisonOption() const { return fComparison; }

    // UUIDs: one per object for the whole conversion.
    void CreateTableUUID(const VLegacyTableRecord* inRecord, VUUID& outUUID);
    void CreateFieldUUID(const VLegacyTableRecord* inRecord, int32_t inField, VUUID& outUUID);
    void CreateRelationUUID(const VLegacyTableRecord* inRecord, int32_t inField, VUUID& outUUID);
    void CreateSubtableKeyUUID(const VLegacyTableRecord* inRecord, VUUID& outUUID);
    void CreateSubtableRelationUUID(const VLegacyTableRecord* inRecord, int32_t inParentField, VUUID& outUUID);
    void CreateIndexUUID(const VLegacyTableRecord* inRecord, int32_t inField, VUUID& outUUID);
    void _GetUUID(uint16_t inKind, int16_t inTable, int16_t inSubtableField, int16_t inElement, VUUID& outUUID);

    // Names, each false (with a replacement name) for what is not known.
    bool GetTableName(const VLegacyTableRecord* inRecord, VString& outName) const;
    bool GetFieldName(const VLegacyTableRecord* inRecord, int32_t inField, VString& outName) const;
    bool GetSubtableKeyName(const VLegacyTableRecord* inRecord, VString& outName) const;
    bool GetRelationName(const VLegacyTableRecord* inRecord, int32_t inField, const VLegacyTableRecord* inRelated,
                         int32_t inRelatedField, int32_t inNumber, VString& outName) const;
    bool GetSubtableRelationName(const VLegacyTableRecord* inParent, int32_t inParentField,
                                 const VLegacyTableRecord* inSubtable, int32_t inNumber, bool inReversed,
                                 VString& outName) const;
    bool IsVisible(const VLegacyTableRecord* inRecord) const;

    // Completes parameters of the current layout (table count at byte 2,
    // 24-byte entries from byte 94) with the values of the table records,
    // growing them for the subtables; false when their table count is not
    // the number of table records loaded.
    bool AdjustParam(std::vector<uint8_t>& ioParameters) const;

    // The catalog of the converted base in the engine's vocabulary: every
    // table (subtables with their added key field), then the indexes, then
    // the relations (each subtable related to the field that held it). The
    // field that held a subtable gets no index (the engine keeps no column
    // for it).
    // Owned by the caller. Comments (as RTF), tips, colours and editor
    // positions are carried over.
    VValueBag* CreateBag();
    // The engine value type of a legacy field type.
    static int32_t LegacyType_DB8Z_TypeLookup(int16_t inLegacyType);
    // A legacy colour (high byte 1, low byte an index of the legacy
    // palette) as a "color" child of ioBag, darkened when it nearly equals
    // inDefaultColour (a colour of the same form); nothing for any other value.
    static void PutColorInBag(int16_t inColor, VValueBag& ioBag, int16_t inDefaultColor);
    // Darkens each channel of ioColor to 70% when all three are within 20%
    // of inReference's.
    static void FixColorIfNeeded(uint16_t ioColor[3], const uint16_t inReference[3]);

private:
    struct SubFieldSpec {
        const VLegacyTableRecord* fParent = nullptr;
        int32_t fField = 0;
        int32_t fSequence = 0;
    };
    const SubFieldSpec* _Sub(const VLegacyTableRecord* inRecord) const;
    VValueBag* CreateBag_one_table(const VLegacyTableRecord* inRecord, bool inTrashed, VValueBag* inExtraField,
                                   int32_t inPosition);
    VValueBag* CreateBag_one_field(const VLegacyTableRecord* inRecord, int32_t inField, int32_t inID);
    void CreateBag_indexes_one_table(VValueBag& ioCatalog, const VLegacyTableRecord* inRecord);
    void CreateBag_relations_one_table(VValueBag& ioCatalog, const VLegacyTableRecord* inRecord, int32_t& ioCounter);
    void AddBag_tableref(const VLegacyTableRecord* inRecord, VValueBag& ioBag);
    void AddBag_fieldref(const VLegacyTableRecord* inRecord, int32_t inField, VValueBag& ioBag);
    void AddBag_SubtableKeyRef(const VLegacyTableRecord* inSubtable, VValueBag& ioBag);
    std::vector<const VLegacyTableRecord*> _SubtablesInOrder() const;
    void _LoadTrash();

    CPseudoResContainer* fContainer = nullptr;
    std::vector<uint8_t> fParameters;
    int16_t fTableCount = 0;
    std::vector<std::unique_ptr<VLegacyTableRecord>> fTables;
    std::vector<std::unique_ptr<VLegacyTableRecord>> fSubtableRecords;
    std::vector<VString> fNames;
    std::map<const VLegacyTableRecord*, SubFieldSpec> fSubtables;
    // (parent record, field) to its subtable record.
    std::map<std::pair<const VLegacyTableRecord*, int32_t>, const VLegacyTableRecord*> fSubtableOfField;
    std::map<int16_t, int16_t> fDestinations;   // resource ID to table number
    std::vector<int16_t> fTrashed;
    std::map<std::tuple<uint16_t, int16_t, int16_t, int16_t>, VUUID> fUUIDs;
    std::map<std::string, int32_t> fKeyFieldPositions;   // by the table's UUID as text
    VUUID fBaseUUID;
    bool fComparison = false;
    int32_t fDialect = 0;
};

}   // namespace ovak
