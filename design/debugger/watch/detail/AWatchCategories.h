// The categories of a watch list (objects of the current lines, variables,
// constants, statistics and the administration lists) with their children
// and refresh rules, constant groups, statistics items, the property of a
// watchable toolbox object, and the administration items (tables, fields,
// sets, semaphores, processes ...) in their least form: type, stored data
// and keys, empty values.
// Thread rule: as AWatch.h.
#pragma once

#include "design/debugger/watch/detail/AWatch.h"

class AWatchCategory : public AWatch {
public:
    explicit AWatchCategory(eWatchCategories inCategory) : AWatch(eWatchType_Category), fCategory(inCategory) {}
    AWatchCategory(const AWatchCategory&) = default;

    // The item of a category number, or null.
    static AWatchCategory* NewCategory(eWatchCategories inCategory);

    eWatchCategories GetCategory() const { return fCategory; }
    bool IsEqual(const AWatch& inOther, AWatchContext& ioContext) const override;
    bool IsUnique() const override { return true; }
    void GetLabelString(ovak::VString& ioText, AWatchContext& ioContext, uint32_t inOptions) const override;
    void InitTVItem(TVItemInfo* ioInfo, AWatchContext& ioContext) override;
    void Added(AWatchContext& ioContext, int32_t inRow) override;
    void Expanded(AWatchContext& ioContext, int32_t inRow) override;
    void Collapsed(AWatchContext& ioContext, int32_t inRow) override;
    bool UpdateContents(AWatchContext& ioContext, int32_t inRow, bool inForce, const TVItemInfo& inInfo) override;
    bool DoSaveToJSON(AWatchContext& ioContext, ovak::VJSONObject* ioObject) const override;
    // The fixed children of the category.
    virtual void aAddDependencies(AWatchContext& ioContext, int32_t inRow);

protected:
    int32_t GetStreamCategory() const override { return fCategory; }

private:
    eWatchCategories fCategory;
};

// A category whose children are made on expansion and remade on refresh.
class AWatchLineObjects : public AWatchCategory {
public:
    AWatchLineObjects() : AWatchCategory(eWatchCategory_LineObjects) {}
    AWatch* Clone() const override { return new AWatchLineObjects(*this); }
    int16_t GetIconID() const override { return 873; }
    void Reload(AWatchContext& ioContext, int32_t inRow) override;
    bool UpdateContents(AWatchContext& ioContext, int32_t inRow, bool inForce, const TVItemInfo& inInfo) override;
};

class AWatchVariables : public AWatchCategory {
public:
    AWatchVariables() : AWatchCategory(eWatchCategory_Variables) {}
    AWatch* Clone() const override { return new AWatchVariables(*this); }
    int16_t GetIconID() const override { return 866; }
    void aAddDependencies(AWatchContext& ioContext, int32_t inRow) override;
    void Expanded(AWatchContext&, int32_t) override {}
    void Collapsed(AWatchContext& ioContext, int32_t inRow) override;
    bool UpdateContents(AWatchContext&, int32_t, bool, const TVItemInfo&) override { return true; }
};

// Variables of one table (3 interprocess, 4 process, 5 locals): the table
// and its size when last listed.
class AWatchVarTable : public AWatchCategory {
public:
    explicit AWatchVarTable(eWatchCategories inCategory) : AWatchCategory(inCategory) {}
    AWatch* Clone() const override { return new AWatchVarTable(*this); }
    int16_t GetIconID() const override { return 866; }
    void Reload(AWatchContext& ioContext, int32_t inRow) override;
    bool UpdateContents(AWatchContext& ioContext, int32_t inRow, bool inForce, const TVItemInfo& inInfo) override;

private:
    V8ZVariables* TableOf(AWatchContext& ioContext) const;
    uint8_t Scope() const;

    V8ZVariables* fTable = nullptr;
    size_t fSize = 0;
    uint32_t fRemovals = 0;
    uint64_t fStamps = 0;   // the table's stamp sum at the last refresh
};

class AWatchVarParam : public AWatchCategory {
public:
    AWatchVarParam() : AWatchCategory(eWatchCategory_Parameters) {}
    AWatch* Clone() const override { return new AWatchVarParam(*this); }
    int16_t GetIconID() const override { return 866; }
    void Reload(AWatchContext& ioContext, int32_t inRow) override;
    bool UpdateContents(AWatchContext& ioContext, int32_t inRow, bool inForce, const TVItemInfo& inInfo) override;

private:
    cctLink* fLink = nullptr;
};

class AWatchConstants : public AWatchCategory {
public:
    AWatchConstants() : AWatchCategory(eWatchCategory_Constants) {}
    AWatch* Clone() const override { return new AWatchConstants(*this); }
    int16_t GetIconID() const override { return 664; }
    void Reload(AWatchContext& ioContext, int32_t inRow) override;
    bool UpdateContents(AWatchContext&, int32_t, bool, const TVItemInfo&) override { return false; }
};

// Statistics (12, 25 to 28): children made once, when the row is added.
class AWatchInfoCategory : public AWatchCategory {
public:
    explicit AWatchInfoCategory(eWatchCategories inCategory) : AWatchCategory(inCategory) {}
    AWatch* Clone() const override { return new AWatchInfoCategory(*this); }
    int16_t GetIconID() const override { return 877; }
    void aAddDependencies(AWatchContext& ioContext, int32_t inRow) override;
    void Expanded(AWatchContext&, int32_t) override {}
    void Collapsed(AWatchContext&, int32_t) override {}
    bool UpdateContents(AWatchContext&, int32_t, bool, const TVItemInfo&) override { return true; }
};

// Administration lists (fields, semaphores, sets, processes, selections).
class AWatchListCategory : public AWatchCategory {
public:
    explicit AWatchListCategory(eWatchCategories inCategory) : AWatchCategory(inCategory) {}
    AWatch* Clone() const override { return new AWatchListCategory(*this); }
    int16_t GetIconID() const override;
    // Sets, named selections, semaphores and processes list their items.
    void Reload(AWatchContext& ioContext, int32_t inRow) override;
    // An expanded category lists its items again when their count changed
    // (a remote client's sets and selections wait for a reload).
    bool UpdateContents(AWatchContext& ioContext, int32_t inRow, bool inForce, const TVItemInfo& inInfo) override;

private:
    int32_t fCount = -1;   // items at the last reload
};

class AWatchConstantGroup : public AWatch {
public:
    explicit AWatchConstantGroup(const ovak::VString& inName) : AWatch(eWatchType_ConstantGroup), fName(inName) {}
    AWatch* Clone() const override { return new AWatchConstantGroup(*this); }
    bool IsEqual(const AWatch& inOther, AWatchContext& ioContext) const override;
    void GetLabelString(ovak::VString& ioText, AWatchContext&, uint32_t) const override { ioText = fName; }
    int16_t GetIconID() const override { return 664; }
    void InitTVItem(TVItemInfo* ioInfo, AWatchContext& ioContext) override;
    void Expanded(AWatchContext& ioContext, int32_t inRow) override { Reload(ioContext, inRow); }
    void Collapsed(AWatchContext& ioContext, int32_t inRow) override;
    bool UpdateContents(AWatchContext&, int32_t, bool, const TVItemInfo&) override { return false; }
    void Reload(AWatchContext& ioContext, int32_t inRow) override;
    [[nodiscard]] ovak::VError ReadFromStream(ovak::VStream* ioStream, int32_t inParam) override;
    [[nodiscard]] ovak::VError WriteToStream(ovak::VStream* ioStream) const override;
    bool DoLoadFromJSON(AWatchContext& ioContext, const ovak::VJSONObject* inObject) override;
    bool DoSaveToJSON(AWatchContext& ioContext, ovak::VJSONObject* ioObject) const override;

private:
    ovak::VString fName;
};

// Statistics rows: a label and a read-only value.
class AWatchStatistic : public AWatch {
public:
    explicit AWatchStatistic(eWatchType inType) : AWatch(inType) {}
    int16_t GetIconID() const override { return 877; }
    void GetLabelString(ovak::VString& ioText, AWatchContext& ioContext, uint32_t inOptions) const override;
};

class AWatchCacheMemory : public AWatchStatistic {
public:
    AWatchCacheMemory() : AWatchStatistic(eWatchType_CacheMemory) {}
    AWatch* Clone() const override { return new AWatchCacheMemory(*this); }
    void GetValueString(ovak::VString& ioText, AWatchContext& ioContext, uint32_t inOptions) const override;
};

class AWatchExecutionCycle : public AWatchStatistic {
public:
    AWatchExecutionCycle() : AWatchStatistic(eWatchType_ExecutionCycle) {}
    AWatch* Clone() const override { return new AWatchExecutionCycle(*this); }
    void GetValueString(ovak::VString& ioText, AWatchContext& ioContext, uint32_t inOptions) const override;
};

class AWatchStackSpace : public AWatchStatistic {
public:
    AWatchStackSpace() : AWatchStatistic(eWatchType_StackSpace) {}
    AWatch* Clone() const override { return new AWatchStackSpace(*this); }
    void GetValueString(ovak::VString& ioText, AWatchContext& ioContext, uint32_t inOptions) const override;
};

class AWatchMinStackSpace : public AWatchStatistic {
public:
    AWatchMinStackSpace() : AWatchStatistic(eWatchType_MinStackSpace) {}
    AWatch* Clone() const override { return new AWatchMinStackSpace(*this); }
    void GetValueString(ovak::VString& ioText, AWatchContext& ioContext, uint32_t inOptions) const override;
};

// Types 16, 56, 58 and 59: the type selects the figure.
class AWatchMemory : public AWatchStatistic {
public:
    explicit AWatchMemory(eWatchType inType) : AWatchStatistic(inType) {}
    AWatch* Clone() const override { return new AWatchMemory(*this); }
    void GetValueString(ovak::VString& ioText, AWatchContext& ioContext, uint32_t inOptions) const override;
};

class AWatchMemoryLoad : public AWatchStatistic {
public:
    AWatchMemoryLoad() : AWatchStatistic(eWatchType_MemoryLoad) {}
    AWatch* Clone() const override { return new AWatchMemoryLoad(*this); }
    void GetValueString(ovak::VString& ioText, AWatchContext& ioContext, uint32_t inOptions) const override;
};

// A property of a watchable object. Its stored forms hold the type only,
// so a loaded item watches nothing and shows "deleted".
class AVObjectWatch_Base : public AWatch {
public:
    AVObjectWatch_Base() : AWatch(eWatchType_WatchableProperty) {}
    AWatch* Clone() const override { return new AVObjectWatch_Base(*this); }
    bool IsEqual(const AWatch&, AWatchContext&) const override { return false; }
    void GetLabelString(ovak::VString& ioText, AWatchContext&, uint32_t) const override;
    void GetValueString(ovak::VString& ioText, AWatchContext&, uint32_t) const override;
    int16_t GetIconID() const override { return 923; }
    bool UpdateContents(AWatchContext&, int32_t, bool, const TVItemInfo&) override { return false; }
};

// The item of a type of the database's life (tables, fields, sets,
// semaphores, processes, timings, process state), or null for another type.
AWatch* AWatch_NewServerItem(eWatchType inType);

// How many records of the table the engine holds locked, in the watched
// database (0 without a database context or a table of that number).
int32_t AWatch_CountLockedRecords(AWatchContext& ioContext, int16_t inTable);

// A table (type 8) and a field (type 9); saved as expressions.
class AWatchTable : public AWatch {
public:
    explicit AWatchTable(int16_t inTable) : AWatch(eWatchType_Table), fTable(inTable) {}
    AWatch* Clone() const override { return new AWatchTable(*this); }
    bool IsEqual(const AWatch& inOther, AWatchContext& ioContext) const override;
    void GetLabelString(ovak::VString& ioText, AWatchContext& ioContext, uint32_t inOptions) const override;
    // The record count of the table's current selection in the watched
    // process; empty for a number that names no table.
    void GetValueString(ovak::VString& ioText, AWatchContext& ioContext, uint32_t inOptions) const override;
    bool IsOKToEditLabel() override { return true; }
    bool IsUnique() const override { return true; }
    bool IsExpandable(AWatchContext& ioContext) const override;
    void InitTVItem(TVItemInfo* ioInfo, AWatchContext& ioContext) override;
    void Expanded(AWatchContext& ioContext, int32_t inRow) override { Reload(ioContext, inRow); }
    void Collapsed(AWatchContext& ioContext, int32_t inRow) override;
    // Its locked records (on a local database only), then one item a field,
    // in name order with the sorting view option, else in number order.
    void Reload(AWatchContext& ioContext, int32_t inRow) override;
    int64_t MakeRefCon(AWatchContext& ioContext) const override;
    int16_t GetIconID() const override { return 864; }
    [[nodiscard]] ovak::VError ReadFromStream(ovak::VStream* ioStream, int32_t inParam) override;
    [[nodiscard]] ovak::VError WriteToStream(ovak::VStream* ioStream) const override;
    bool DoSaveToJSON(AWatchContext& ioContext, ovak::VJSONObject* ioObject) const override;
    int16_t GetTable() const { return fTable; }

private:
    int16_t fTable;
};

class AWatchField : public AWatch {
public:
    AWatchField(int16_t inTable, int16_t inField) : AWatch(eWatchType_Field), fTable(inTable), fField(inField) {}
    AWatch* Clone() const override { return new AWatchField(*this); }
    bool IsEqual(const AWatch& inOther, AWatchContext& ioContext) const override;
    void GetLabelString(ovak::VString& ioText, AWatchContext& ioContext, uint32_t inOptions) const override;
    // The field's value in the current record of the watched process; a
    // field holding records of its own table shows their count.
    void GetValueString(ovak::VString& ioText, AWatchContext& ioContext, uint32_t inOptions) const override;
    bool IsOKToEditLabel() override { return true; }
    // Every kind but pictures (3), subrecords (7) and BLOBs (30).
    bool IsOKToEditValue(AWatchContext& ioContext) override;
    // The text read as a value of the field's kind (by the common reading
    // of typed values), stored in the current record of the process.
    bool SetValueString(const ovak::VString& inText, AWatchContext& ioContext) override;
    void CopyValueToScrap(AWatchContext& ioContext, ovak::VScrap& ioScrap) const override;
    // The field's kind; 5 when the table or the field does not exist.
    uint8_t GetVarKind(AWatchContext& ioContext, int16_t* outLength, ovak::VString* outClassName) const override;
    int64_t MakeRefCon(AWatchContext& ioContext) const override;
    // A field of records of its own table (7) lists that table's fields,
    // an object field (38) its value's members, each loaded when expanded.
    bool IsExpandable(AWatchContext& ioContext) const override;
    void InitTVItem(TVItemInfo* ioInfo, AWatchContext& ioContext) override;
    bool UpdateContents(AWatchContext& ioContext, int32_t inRow, bool inExpanded, const TVItemInfo& inInfo) override;
    void Expanded(AWatchContext& ioContext, int32_t inRow) override { Reload(ioContext, inRow); }
    void Collapsed(AWatchContext& ioContext, int32_t inRow) override;
    void Reload(AWatchContext& ioContext, int32_t inRow) override;
    int16_t GetIconID() const override { return 865; }
    [[nodiscard]] ovak::VError ReadFromStream(ovak::VStream* ioStream, int32_t inParam) override;
    [[nodiscard]] ovak::VError WriteToStream(ovak::VStream* ioStream) const override;
    bool DoSaveToJSON(AWatchContext& ioContext, ovak::VJSONObject* ioObject) const override;

private:
    int16_t fTable;
    int16_t fField;
};
