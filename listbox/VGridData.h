// Column data of the list box grid: where a column's (or a row style's, or
// the row heights') values come from. This header holds the grid variable
// (one language array or variable bound through a data source), the column
// data interface with its kind tables and bag element, the array kind (one
// array per level, read and written as cell values) and the variable kind,
// whose rows come from the row value cache the list box fills.
// Thread rule: main task only (the data sources belong to the process that
// owns the list box).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/IBaggable.h"
#include "toolbox/VDescription.h"
#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "platform/core/VRefPtr.h"

#include "listbox/IGridDataCache.h"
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
    // Bound by DoCreateDynamicVariable (until the next SetDataSource): the
    // list box's own variable of an unnamed one.
    bool IsDynamic() const { return fDynamic; }

    // The run-time binding of a named variable, from the list box.
    [[nodiscard]] bool DoCreateVariable(VFormGrid* inGrid);
    // The binding of an unnamed variable: a temporary one of that kind.
    [[nodiscard]] bool DoCreateDynamicVariable(VFormGrid* inGrid, uint8_t inValueKind, bool inFlag);

    [[nodiscard]] ovak::VError SaveToBag(ovak::VValueBag& ioBag, ovak::VString& outKind) const override;
    // The same description through a writer or reader of any target.
    [[nodiscard]] ovak::VError SaveDescription(ovak::VDescriptionWriter& ioElement, ovak::VString& outKind) const;
    [[nodiscard]] ovak::VError LoadDescription(const ovak::VDescriptionReader& inElement);
    [[nodiscard]] ovak::VError LoadFromBag(const ovak::VValueBag& inBag) override;

private:
    ovak::VRefPtr<VDataSource> fSource;
    ovak::VString fName;
    uint8_t fRange = 1;
    uint32_t fStamp = 0;
    uint32_t fSortStamp = 0;
    bool fTemporary = false;
    bool fDynamic = false;
};

enum EGridDataKind : int32_t {
    kGridData_Array = 0,
    kGridData_Field = 1,
    kGridData_Expression = 2,
    kGridData_Variable = 3,
};

class VGridCellValue;
class VGridDataArray;
class VGridSelectionContext;
class V8ZPointer;
namespace ovak {
class StPackedDictionaryKey;
}

// The column data interface. Rows are 1-based (row 0 is the element 0 of
// an array); the source index selects the level of a hierarchical array
// and is ignored by the other kinds.
struct _GroupContext;
struct CustomClientFrame;

class VGridData : public ovak::VObject, public ovak::IBaggable, public ovak::IRefCountable {
public:
    VGridData() = default;
    VGridData(const VGridData& inOther)
        : ovak::VObject(), ovak::IBaggable(), ovak::IRefCountable(), fHierarchical(inOther.fHierarchical)
    {}
    VGridData& operator=(const VGridData&) = delete;
    ~VGridData() override = default;

    virtual int32_t GetDataKind() const = 0;
    virtual VDataSource* GetDataSource(int32_t inSource) const = 0;
    virtual void SetDataSource(VDataSource* inSource, int32_t inIndex) = 0;
    // Takes over the value (deleted here whatever happens).
    virtual int32_t SetRowValue(int32_t inRow, VGridCellValue* inValue, int32_t inSource,
                                VGridSelectionContext* inContext);
    virtual int32_t SetRowValue(int32_t inRow, const VGridCellValue& inValue, int32_t inSource,
                                VGridSelectionContext* inContext) = 0;
    // A new value owned by the caller, or null.
    [[nodiscard]] virtual VGridCellValue* GetRowValue(int32_t inRow, int32_t inSource) const = 0;
    virtual int32_t GetSourceCount() const { return 1; }
    // The done vector lists the sources already changed by one operation
    // applied to several columns.
    [[nodiscard]] virtual bool InsertRows(int32_t inRow, int32_t inCount, std::vector<VDataSource*>* ioDone) = 0;
    [[nodiscard]] virtual bool RemoveRows(int32_t inRow, int32_t inCount, std::vector<VDataSource*>* ioDone) = 0;
    // Reads the row, removes it, inserts one at the target and writes it there.
    [[nodiscard]] virtual bool MoveRow(int32_t inFrom, int32_t inTo, std::vector<VDataSource*>* ioDone);
    // The list box value type of the language kind.
    virtual int32_t GetValueType() const;
    virtual uint8_t GetTypeKind(int16_t* outExtra) const = 0;
    virtual bool IsReadOnly() const = 0;
    // Integer, long integer and real columns (not 64-bit integers).
    virtual bool IsNumeric() const;
    virtual void SetDesignKind(uint8_t inKind) = 0;
    virtual uint8_t GetDesignKind() const = 0;
    virtual void DoCreateDataSource(VFormGrid* inGrid) = 0;
    // True when a source changed since the last call.
    virtual bool DoSynchronize() = 0;
    // A language pointer to what is bound, or null.
    virtual void GetPointer(ovak::VRefPtr<V8ZPointer>& outPointer) const = 0;
    virtual void GetSourcePointer(ovak::VRefPtr<V8ZPointer>& outPointer, int32_t /*inSource*/) const
    {
        GetPointer(outPointer);
    }
    // The text that names the source.
    virtual void GetExpression(ovak::VString& outText) const = 0;
    virtual VGridData* Clone() const = 0;
    // Marks the source as changed.
    virtual void Touch() = 0;
    virtual void Clean() {}
    // The data's own element of the list box description.
    [[nodiscard]] virtual ovak::VError SaveDescription(ovak::VDescriptionWriter& ioElement,
                                                       ovak::VString& outKind) const = 0;
    [[nodiscard]] virtual ovak::VError LoadDescription(const ovak::VDescriptionReader& inElement) = 0;

    bool IsHierarchical() const { return fHierarchical; }
    void SetHierarchical(bool inHierarchical) { fHierarchical = inHierarchical; }

    // An empty array data (no variable, design kind 1).
    static VGridDataArray* CreateGridDataArray();
    // An array data of one new variable of that name and range.
    static VGridDataArray* CreateGridDataArray(const ovak::VString& inName, uint8_t inRange);
    // An array data of one new variable holding the source.
    static VGridDataArray* CreateGridDataArray(VDataSource* inSource);

    // The language kind a design kind stands for, and back.
    static uint8_t GetTypeKindFromDesignKind(uint8_t inDesignKind);
    static uint8_t GetDesignKindFromTypeKind(uint8_t inTypeKind);

    // One element under the key holding "kind" and the data's own element;
    // nothing for null data.
    [[nodiscard]] static ovak::VError
    SaveDataToBagElement(const VGridData* inData, const ovak::StPackedDictionaryKey& inKey, ovak::VValueBag& ioBag);
    [[nodiscard]] static ovak::VError SaveDataToBagElement(const VGridData* inData,
                                                           const ovak::StPackedDictionaryKey& inKey,
                                                           ovak::VDescriptionWriter& ioElement);
    // The data of exactly one element under the key (held once by the
    // caller); null for any other count, an unknown kind or a missing child.
    static VGridData* CreateDataFromBagElement(const ovak::StPackedDictionaryKey& inKey, const ovak::VValueBag& inBag);
    static VGridData* CreateDataFromBagElement(const ovak::StPackedDictionaryKey& inKey,
                                               const ovak::VDescriptionReader& inElement);

private:
    bool fHierarchical = false;
};

class VGridDataArray : public VGridData {
public:
    VGridDataArray() = default;
    VGridDataArray(const ovak::VString& inName, uint8_t inRange);
    explicit VGridDataArray(VDataSource* inSource);
    VGridDataArray(const VGridDataArray& inOther);
    ~VGridDataArray() override;

    int32_t GetDataKind() const override { return kGridData_Array; }
    VDataSource* GetDataSource(int32_t inLevel) const override;
    // Only null or a variable's data source is taken.
    void SetDataSource(VDataSource* inSource, int32_t inLevel) override;
    using VGridData::SetRowValue;
    int32_t SetRowValue(int32_t inRow, const VGridCellValue& inValue, int32_t inSource,
                        VGridSelectionContext* inContext) override;
    [[nodiscard]] VGridCellValue* GetRowValue(int32_t inRow, int32_t inSource) const override;
    int32_t GetSourceCount() const override;
    [[nodiscard]] bool InsertRows(int32_t inRow, int32_t inCount, std::vector<VDataSource*>* ioDone) override;
    [[nodiscard]] bool RemoveRows(int32_t inRow, int32_t inCount, std::vector<VDataSource*>* ioDone) override;
    [[nodiscard]] bool MoveRow(int32_t inFrom, int32_t inTo, std::vector<VDataSource*>* ioDone) override;
    uint8_t GetTypeKind(int16_t* outExtra) const override;
    bool IsReadOnly() const override { return false; }
    void SetDesignKind(uint8_t inKind) override { fDesignKind = inKind; }
    uint8_t GetDesignKind() const override { return fDesignKind; }
    void DoCreateDataSource(VFormGrid* inGrid) override { DoCreateVariable(inGrid); }
    bool DoSynchronize() override;
    void GetPointer(ovak::VRefPtr<V8ZPointer>& outPointer) const override { GetSourcePointer(outPointer, 0); }
    void GetSourcePointer(ovak::VRefPtr<V8ZPointer>& outPointer, int32_t inLevel) const override;
    // The full name of the first level's variable.
    void GetExpression(ovak::VString& outText) const override { GetFullName(outText, 0); }
    VGridData* Clone() const override { return new VGridDataArray(*this); }
    void Touch() override;
    // A plain array data keeps only its first variable.
    void Clean() override;

    [[nodiscard]] ovak::VError SaveToBag(ovak::VValueBag& ioBag, ovak::VString& outKind) const override;
    // The same description through a writer or reader of any target.
    [[nodiscard]] ovak::VError SaveDescription(ovak::VDescriptionWriter& ioElement,
                                               ovak::VString& outKind) const override;
    [[nodiscard]] ovak::VError LoadDescription(const ovak::VDescriptionReader& inElement) override;
    [[nodiscard]] ovak::VError LoadFromBag(const ovak::VValueBag& inBag) override;

    // Not hierarchical: the first variable whatever the index; hierarchical:
    // a negative index gives the last one.
    VGridVariable* GetVariable(int32_t inIndex) const;
    void AddVariable(VGridVariable* inVariable);
    // An array's name, range and design kind from a binary form; appends
    // a variable. 0 or the chunk reader's code.
    [[nodiscard]] virtual int32_t ReadFromIFF(CustomClientFrame* inFrame, _GroupContext* ioContext);
    void Clear() { fVariables.clear(); }
    int32_t GetVariableCount() const { return int32_t(fVariables.size()); }
    // Inside the vector: replaces the level (an empty name removes it);
    // at or past the end: appends a level, even with an empty name.
    void SetName(const ovak::VString& inName, uint8_t inRange, int32_t inIndex);
    // Untouched when there is no variable at that index.
    void GetName(ovak::VString& outName, int32_t inIndex) const;
    // With "<>" in front for an interprocess variable.
    void GetFullName(ovak::VString& outName, int32_t inIndex) const;
    // 10 when there is no variable at that index.
    uint8_t GetRange(int32_t inIndex) const;

    // Over every level: the largest size (-1 without level) or the smallest
    // (2147483647 without level).
    int32_t GetArraySize(bool inLargest) const;
    // Resizes every level; as undefined values where the array has no kind yet.
    [[nodiscard]] bool SetArraySize(int32_t inSize);
    [[nodiscard]] bool SetArraySizeForKind(int32_t inSize, uint8_t inKind);
    // Makes pos the current element of every level at least that long.
    void SetCurrentPos(int32_t inPos, bool inSynchronize);
    int32_t GetCurrentPos() const;
    void SynchronizeSortStamp();
    bool IsSortStampSynchronized() const;

    // Element access to the first level; an invalid row is ignored (the
    // getters then answer false).
    void SetRowLongValue(int32_t inRow, int32_t inValue);
    [[nodiscard]] bool GetRowLongValue(int32_t inRow, int32_t& outValue) const;
    void SetRowBooleanValue(int32_t inRow, bool inValue);
    [[nodiscard]] bool GetRowBooleanValue(int32_t inRow, bool& outValue) const;
    void SetAllBooleanValue(bool inValue);

    // Binds every level at form load: named variables through the list
    // box, unnamed ones to a temporary variable; then makes each an array
    // of the design kind when it is none yet.
    void DoCreateVariable(VFormGrid* inGrid);
    // The same for a column made at run time with an array kind.
    void DoCreateVariable(VFormGrid* inGrid, uint8_t inArrayKind);

private:
    std::vector<ovak::VRefPtr<VGridVariable>> fVariables;
    uint8_t fDesignKind = 1;
};

// A column bound to one language variable.
class VGridDataVariable : public VGridData, public IGridDataCache {
public:
    // Holds an empty variable.
    VGridDataVariable();
    // Takes a reference to the variable (null: an empty one).
    explicit VGridDataVariable(VGridVariable* inVariable);
    // A copy of the variable (sharing its source), an empty cache.
    VGridDataVariable(const VGridDataVariable& inOther);
    ~VGridDataVariable() override;

    int32_t GetDataKind() const override { return kGridData_Variable; }
    VDataSource* GetDataSource(int32_t) const override { return fVariable->GetDataSource(); }
    // Only a variable's data source is taken.
    void SetDataSource(VDataSource* inSource, int32_t inIndex) override;
    using VGridData::SetRowValue;
    int32_t SetRowValue(int32_t inRow, const VGridCellValue& inValue, int32_t inSource,
                        VGridSelectionContext* inContext) override;
    [[nodiscard]] VGridCellValue* GetRowValue(int32_t inRow, int32_t inSource) const override;
    [[nodiscard]] bool InsertRows(int32_t, int32_t, std::vector<VDataSource*>*) override { return false; }
    [[nodiscard]] bool RemoveRows(int32_t, int32_t, std::vector<VDataSource*>*) override { return false; }
    uint8_t GetTypeKind(int16_t* outExtra) const override;
    bool IsReadOnly() const override { return false; }
    void SetDesignKind(uint8_t inKind) override { fDesignKind = inKind; }
    uint8_t GetDesignKind() const override { return fDesignKind; }
    void DoCreateDataSource(VFormGrid* inGrid) override { (void)fVariable->DoCreateVariable(inGrid); }
    bool DoSynchronize() override;
    void GetPointer(ovak::VRefPtr<V8ZPointer>& outPointer) const override;
    void GetExpression(ovak::VString& outText) const override { GetFullName(outText); }
    VGridData* Clone() const override { return new VGridDataVariable(*this); }
    void Touch() override;

    [[nodiscard]] ovak::VError SaveToBag(ovak::VValueBag& ioBag, ovak::VString& outKind) const override;
    // The same description through a writer or reader of any target.
    [[nodiscard]] ovak::VError SaveDescription(ovak::VDescriptionWriter& ioElement,
                                               ovak::VString& outKind) const override;
    [[nodiscard]] ovak::VError LoadDescription(const ovak::VDescriptionReader& inElement) override;
    [[nodiscard]] ovak::VError LoadFromBag(const ovak::VValueBag& inBag) override;

    VGridVariable* GetVariable() const { return fVariable.Get(); }
    void GetName(ovak::VString& outName) const { fVariable->GetName(outName); }
    void GetFullName(ovak::VString& outName) const;
    uint8_t GetRange() const { return fVariable->GetRange(); }

private:
    ovak::VRefPtr<VGridVariable> fVariable;
    uint8_t fDesignKind = 1;
};
