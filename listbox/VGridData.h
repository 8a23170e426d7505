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

#include "platform/core/IBaggable.h"
#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "toolbox/VRefPtr.h"

#include "values/datasources/VDataSource.h"

class VFormGrid;

// A language array or variable named by the list box, through its data
// source. Ranges: 0 local ("$"), 1 process, 2 interprocess ("<>"); 10 is
// never stored: given to the constructor it takes the range from the name.
class VGridVariable : public ovak::VObject, public ovak::IBaggable, public ovak::IRefCountable {
public:
    static constexpr uint8_t kRangeFromName = 10;

    VGridVariable() = default;
    VGridVariable(const ovak::VString& inName, uint8_t inRange);
    explicit VGridVariable(VDataSource* inSource);
    // Shares the data source; the stamps start again at 0.
    VGridVariable(const VGridVariable& inOther);
    VGridVariable& operator=(const VGridVariable&) = delete;
    ~VGridVariable() override;

    // Splits a name into its range and bare name.
    static uint8_t ParseName(const ovak::VString& inText, ovak::VString& outName);

    VDataSource* GetDataSource() const { return fSource.Get(); }
    // Binds the source; the stamp goes back to 0 and the variable is no
    // longer temporary, even when the source is the one it had.
    void SetDataSource(VDataSource* inSource);
    void GetName(ovak::VString& outName) const { outName = fName; }
    const ovak::VString& GetName() const { return fName; }
    uint8_t GetRange() const { return fRange; }
    uint32_t GetStamp() const { return fStamp; }
    void SetStamp(uint32_t inStamp) { fStamp = inStamp; }
    uint32_t GetSortStamp() const { return fSortStamp; }
    void SetSortStamp(uint32_t inStamp) { fSortStamp = inStamp; }
    bool IsTemporary() const { return fTemporary; }
    void SetTemporary(bool inOn) { fTemporary = inOn; }

    // The run-time binding of a named variable, from the list box.
    [[nodiscard]] bool DoCreateVariable(VFormGrid* inGrid);
    // The binding of an unnamed variable: a temporary one of that kind.
    [[nodiscard]] bool DoCreateDynamicVariable(VFormGrid* inGrid, uint8_t inValueKind, bool inFlag);

    [[nodiscard]] ovak::VError SaveToBag(ovak::VValueBag& ioBag, ovak::VString& outKind) const override;
    [[nodiscard]] ovak::VError LoadFromBag(const ovak::VValueBag& inBag) override;

private:
    ovak::VRefPtr<VDataSource> fSource;
    ovak::VString fName;
    uint8_t fRange = 1;
    uint32_t fStamp = 0;
    uint32_t fSortStamp = 0;
    bool fTemporary = false;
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
