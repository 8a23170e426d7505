// The virtual structure: titles that replace the names of tables and
// fields for the users, and the order and visibility they imply. With no
// titles, names, look-ups and iteration fall back to the structure's own.
// Thread rule: set by the titles commands of one process; read by any
// process once set (virtual tables are shared by reference).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "platform/core/VRefPtr.h"

namespace ovak {
class VDB8ZTableProxy;
}

struct StVirtualTable {
    ovak::VString fTitle;
    ovak::VDB8ZTableProxy* fTable = nullptr;
};

struct StVirtualField {
    ovak::VString fTitle;
    short fField = 0;
};

class VectorOfStVirtualField : public ovak::VObject, public ovak::IRefCountable {
public:
    std::vector<StVirtualField> fFields;   // in display order
};

class VVirtualTable : public ovak::VObject, public ovak::IRefCountable {
public:
    VVirtualTable(ovak::VDB8ZTableProxy* inTable, const ovak::VString& inTitle);
    VVirtualTable(ovak::VDB8ZTableProxy* inTable, const ovak::VString& inTitle, const VectorOfStVirtualField* inFields);
    VVirtualTable(const VVirtualTable& inOther, const ovak::VString& inTitle);
    ~VVirtualTable() override;

    ovak::VDB8ZTableProxy* GetTable() const { return fTable; }
    const ovak::VString& GetTitle() const { return fTitle; }
    const VectorOfStVirtualField* GetFieldTitles() const { return fFields; }
    void GetTableName(ovak::VString& outName) const;
    void GetFieldName(short inField, ovak::VString& outName) const;
    short FindFieldNoByVirtualName(const ovak::VString& inName) const;
    bool IsFieldValid(short inField) const;
    short GetNextFieldIndex(short inPosition) const;
    // The field number at a position of the walk (entries or snapshot).
    short _GetFieldAt(short inPosition) const;
    const std::vector<short>& _GetValidFields() const { return fValidFields; }

private:
    ovak::VDB8ZTableProxy* fTable;
    ovak::VString fTitle;
    const VectorOfStVirtualField* fFields = nullptr;   // one reference
    std::vector<short> fValidFields;
};

class VVirtualStructure : public ovak::VObject {
public:
    bool IsDefinedForTablesOrFields() const { return fTablesDefined || !fTables.empty(); }
    bool AreTablesDefined() const { return fTablesDefined; }
    VVirtualTable* RetainVirtualTable(ovak::VDB8ZTableProxy* inTable) const;
    VVirtualTable* RetainNthVirtualTable(short inN) const;
    ovak::VDB8ZTableProxy* GetNthTable(short inN) const;
    short GetNextTableIndex(short inN) const;
    short CountVirtualTables() const { return short(fTables.size()); }
    void GetTableName(ovak::VDB8ZTableProxy* inTable, ovak::VString& outName) const;
    void GetFieldName(ovak::VDB8ZTableProxy* inTable, short inField, ovak::VString& outName) const;
    bool IsTableVisible(ovak::VDB8ZTableProxy* inTable, bool inRequireVisibleField) const;
    bool IsFieldValid(ovak::VDB8ZTableProxy* inTable, short inField) const;
    short FindTableNoByVirtualName(const ovak::VString& inName) const;
    short FindFieldNoByVirtualName(ovak::VDB8ZTableProxy* inTable, const ovak::VString& inName) const;
    [[nodiscard]] bool SetVirtualFields(ovak::VDB8ZTableProxy* inTable, const VectorOfStVirtualField* inFields);
    [[nodiscard]] bool SetVirtualTables(const std::vector<StVirtualTable>& inTables);

private:
    const ovak::VRefPtr<VVirtualTable>* _Find(ovak::VDB8ZTableProxy* inTable) const;

    std::vector<ovak::VRefPtr<VVirtualTable>> fTables;
    bool fTablesDefined = false;
};

class VVirtualTableIterator : public ovak::VObject {
public:
    explicit VVirtualTableIterator(const VVirtualStructure* inStructure);
    ovak::VDB8ZTableProxy* GetTable() const { return fTable; }
    short GetPosition() const { return fPosition; }
    VVirtualTableIterator& operator++();
    void GetTableName(ovak::VString& outName) const;

private:
    void _Settle();
    const VVirtualStructure* fStructure = nullptr;
    short fPosition = 0;
    ovak::VDB8ZTableProxy* fTable = nullptr;
};

class VVirtualFieldIterator : public ovak::VObject {
public:
    VVirtualFieldIterator(ovak::VDB8ZTableProxy* inTable, const VVirtualStructure* inStructure);
    short GetPosition() const { return fPosition; }
    short GetField() const { return fField; }
    operator short() const { return fField; }
    VVirtualFieldIterator& operator++();
    void GetFieldName(ovak::VString& outName) const;

private:
    void _Settle();
    ovak::VDB8ZTableProxy* fTable;
    ovak::VRefPtr<VVirtualTable> fVirtual;
    short fPosition = 0;
    short fField = 0;
    std::vector<short> fFields;   // walked when no virtual table has field titles
    size_t fCursor = 0;
};

// Virtual positions to real numbers (From) and back (To), in place; the
// field only when outField/ioField is given. Without a virtual structure
// (null or not defined) the numbers stay: 0. A position with no virtual
// table gives 0 and 0 and 4001, a field position outside the table's
// virtual fields 0 and 0 and 4003.
[[nodiscard]] int16_t _ConvertFromVirtualFieldNum(const VVirtualStructure* inStructure, short& ioTable, short* ioField);
[[nodiscard]] int16_t _ConvertToVirtualFieldNum(const VVirtualStructure* inStructure, short& ioTable, short* ioField);
