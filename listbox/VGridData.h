// Column data of the list box grid: where a column's (or a row style's, or
// the row heights') values come from. This header holds the grid variable
// (one language array or variable bound through a data source) and the
// array kind of column data, with the element access that the row heights
// and the row visibility need; the other kinds derive from VGridData too.
// Thread rule: main task only (the data sources belong to the process that
// owns the list box).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "toolbox/VRefPtr.h"

#include "values/datasources/VDataSource.h"

// A language array or variable named by the list box, through its data source.
class VGridVariable : public ovak::VObject, public ovak::IRefCountable {
public:
    VGridVariable() = default;
    VGridVariable(const ovak::VString& inName, uint8_t inRange) : fName(inName), fRange(inRange) {}
    explicit VGridVariable(VDataSource* inSource);
    // Copies are not shared; the data source reference is.
    VGridVariable(const VGridVariable& inOther);
    VGridVariable& operator=(const VGridVariable&) = delete;
    ~VGridVariable() override;

    VDataSource* GetDataSource() const { return fSource.Get(); }
    void SetDataSource(VDataSource* inSource);
    const ovak::VString& GetName() const { return fName; }
    uint8_t GetRange() const { return fRange; }
    // The data source's stamp when it was last looked at.
    uint32_t GetStamp() const { return fStamp; }
    void SetStamp(uint32_t inStamp) { fStamp = inStamp; }

private:
    ovak::VRefPtr<VDataSource> fSource;
    ovak::VString fName;
    uint8_t fRange = 10;
    uint32_t fStamp = 0;
};

enum EGridDataKind : int32_t {
    kGridData_Array = 0,
    kGridData_Field = 1,
    kGridData_Expression = 2,
    kGridData_Variable = 3,
};

class VGridDataArray;

class VGridData : public ovak::VObject, public ovak::IRefCountable {
public:
    VGridData() = default;
    VGridData(const VGridData& inOther) : ovak::VObject(), ovak::IRefCountable(), fHierarchical(inOther.fHierarchical) {}
    VGridData& operator=(const VGridData&) = delete;
    ~VGridData() override = default;

    virtual int32_t GetDataKind() const = 0;
    virtual VDataSource* GetDataSource(int32_t inSource) const = 0;
    virtual int32_t GetSourceCount() const { return 1; }
    // Rows are 1-based; the done vector lists the sources already changed
    // by one operation applied to several columns.
    [[nodiscard]] virtual bool InsertRows(int32_t inRow, int32_t inCount, std::vector<VDataSource*>* ioDone) = 0;
    [[nodiscard]] virtual bool RemoveRows(int32_t inRow, int32_t inCount, std::vector<VDataSource*>* ioDone) = 0;
    [[nodiscard]] virtual bool MoveRow(int32_t inFrom, int32_t inTo, std::vector<VDataSource*>* ioDone) = 0;
    // True when a source changed since the last call.
    virtual bool DoSynchronize() = 0;
    virtual VGridData* Clone() const = 0;

    bool IsHierarchical() const { return fHierarchical; }
    void SetHierarchical(bool inHierarchical) { fHierarchical = inHierarchical; }

    // An empty array data (no variable, design kind 1).
    static VGridDataArray* CreateGridDataArray();
    // An array data of one new variable holding the source.
    static VGridDataArray* CreateGridDataArray(VDataSource* inSource);

private:
    bool fHierarchical = false;
};

class VGridDataArray : public VGridData {
public:
    VGridDataArray() = default;
    explicit VGridDataArray(VDataSource* inSource);
    VGridDataArray(const VGridDataArray& inOther);
    ~VGridDataArray() override;

    int32_t GetDataKind() const override { return kGridData_Array; }
    VDataSource* GetDataSource(int32_t inLevel) const override;
    int32_t GetSourceCount() const override;
    [[nodiscard]] bool InsertRows(int32_t inRow, int32_t inCount, std::vector<VDataSource*>* ioDone) override;
    [[nodiscard]] bool RemoveRows(int32_t inRow, int32_t inCount, std::vector<VDataSource*>* ioDone) override;
    [[nodiscard]] bool MoveRow(int32_t inFrom, int32_t inTo, std::vector<VDataSource*>* ioDone) override;
    bool DoSynchronize() override;
    VGridData* Clone() const override { return new VGridDataArray(*this); }

    // Not hierarchical: the first variable whatever the index; hierarchical:
    // a negative index gives the last one.
    VGridVariable* GetVariable(int32_t inIndex) const;
    void AddVariable(VGridVariable* inVariable);
    void Clear() { fVariables.clear(); }
    uint8_t GetDesignKind() const { return fDesignKind; }
    void SetDesignKind(uint8_t inKind) { fDesignKind = inKind; }

    // Over every level: the largest size (-1 without level) or the smallest
    // (2147483647 without level).
    int32_t GetArraySize(bool inLargest) const;
    // Resizes every level; as long integers where the array has no kind yet.
    [[nodiscard]] bool SetArraySize(int32_t inSize);
    [[nodiscard]] bool SetArraySizeForKind(int32_t inSize, uint8_t inKind);

    // Element access to the first level; an invalid row is ignored (the
    // getters then answer false).
    void SetRowLongValue(int32_t inRow, int32_t inValue);
    [[nodiscard]] bool GetRowLongValue(int32_t inRow, int32_t& outValue) const;
    void SetRowBooleanValue(int32_t inRow, bool inValue);
    [[nodiscard]] bool GetRowBooleanValue(int32_t inRow, bool& outValue) const;

private:
    std::vector<ovak::VRefPtr<VGridVariable>> fVariables;
    uint8_t fDesignKind = 1;
};
