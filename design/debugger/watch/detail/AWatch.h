// Watch items: every row of a watch list (the debugger window's two lists,
// the runtime explorer's watch page) is an item of a class derived from
// AWatch, kept by the row of the outline control through its 64-bit row
// reference. This header holds the item contract, the counted holder, the
// table of row handles, the watch context that the list operations run in,
// and the creators of items (by type, from formulas, tokens and pointers).
// The classes themselves are in AWatchValues.h and AWatchCategories.h.
// Thread rule: used by the task that shows the list, one operation at a time;
// the counts are plain integers.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/VError.h"
#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "values/tokens/TokenFormat.h"

struct TVItemInfo;
class ATreeView_Mac;
class VDBLanguageContext;
class VDBLanguageContext_interpreted;
class VFormObject_listView;
class VWatchViewDelegate;
class V8ZPointer;
struct cctLink;
class V8ZVariables;
namespace ovak {
class VDB8ZTableProxy;
class VJSONObject;
class VJSONValue;
class VScrap;
class VStream;
class V8ZDatabase;
}   // namespace ovak

// Type numbers of items; they are written into every stored form.
enum eWatchType : int32_t {
    eWatchType_None = 0,
    eWatchType_Category = 1,
    eWatchType_NamedSet = 6,
    eWatchType_Semaphore = 7,
    eWatchType_Table = 8,
    eWatchType_Field = 9,
    eWatchType_Process = 11,
    eWatchType_NamedSelection = 12,
    eWatchType_ExecutionCycle = 13,
    eWatchType_StackSpace = 14,
    eWatchType_MinStackSpace = 15,
    eWatchType_FreeMemory = 16,
    eWatchType_InTransaction = 17,
    eWatchType_Self = 18,
    eWatchType_Constant = 19,
    eWatchType_ConstantGroup = 20,
    eWatchType_DefaultTable = 21,
    eWatchType_AutoAller = 22,
    eWatchType_AutoRetour = 23,
    eWatchType_TriggerLevel = 24,
    eWatchType_WebFileToSend = 25,
    eWatchType_SearchDestination = 26,
    eWatchType_SearchLimit = 27,
    eWatchType_MemoryLoad = 28,
    eWatchType_LockedRecords = 29,
    eWatchType_CommTime = 46,
    eWatchType_SchedulerTime = 47,
    eWatchType_WebCache = 48,
    eWatchType_WebElapsed = 49,
    eWatchType_WebHits = 50,
    eWatchType_WebRunningTasks = 51,
    eWatchType_WatchableProperty = 54,
    eWatchType_CacheMemory = 55,
    eWatchType_PhysicalMemory = 56,
    eWatchType_ApplicationMemory = 58,
    eWatchType_VirtualMemory = 59,
    eWatchType_PaintDuration = 60,
    eWatchType_SubformSources = 63,
    eWatchType_FormObjectSource = 64,
    eWatchType_ListBoxSources = 65,
    eWatchType_Expression = 66,
};

// Category numbers (items of type 1).
enum eWatchCategories : int32_t {
    eWatchCategory_None = 0,
    eWatchCategory_LineObjects = 1,
    eWatchCategory_Variables = 2,
    eWatchCategory_Interprocess = 3,
    eWatchCategory_Process = 4,
    eWatchCategory_Locals = 5,
    eWatchCategory_Parameters = 6,
    eWatchCategory_Fields = 7,
    eWatchCategory_Semaphores = 8,
    eWatchCategory_Sets = 9,
    eWatchCategory_Processes = 10,
    eWatchCategory_Selections = 11,
    eWatchCategory_Information = 12,
    eWatchCategory_Constants = 13,
    eWatchCategory_Information2 = 25,
    eWatchCategory_CommTimes = 26,
    eWatchCategory_SchedulerTimes = 27,
    eWatchCategory_WebInformation = 28,
    eWatchCategory_PaintDurations = 31,
    eWatchCategory_CurrentFormObjects = 32,
};

// View options kept by the list's delegate.
enum : uint32_t {
    kWatchView_Icons = 0x01,
    kWatchView_Numbers = 0x02,
    kWatchView_Types = 0x04,
    kWatchView_Writable = 0x08,
    kWatchView_SortFields = 0x10,
    kWatchView_Hexadecimal = 0x20,
};

class AWatchContext;

class AWatch : public ovak::VObject {
public:
    // Living items, for diagnostics.
    static int32_t sCount;

    explicit AWatch(eWatchType inType);
    AWatch(const AWatch& inOther);
    AWatch& operator=(const AWatch&) = delete;
    ~AWatch() override;

    eWatchType GetType() const { return fType; }
    int32_t GetRefCount() const { return fRefCount; }
    void Retain() { ++fRefCount; }
    // Decrements the count; an item whose count was 1 or less goes.
    void Release();

    virtual bool IsEqual(const AWatch& inOther, AWatchContext& ioContext) const;
    virtual AWatch* Clone() const = 0;
    virtual bool IsOKToEditLabel();
    virtual void GetLabelString(ovak::VString& ioText, AWatchContext& ioContext, uint32_t inOptions) const;
    virtual bool IsOKToEditValue(AWatchContext& ioContext);
    virtual void GetValueString(ovak::VString& ioText, AWatchContext& ioContext, uint32_t inOptions) const;
    // True when a value was written.
    virtual bool SetValueString(const ovak::VString& inText, AWatchContext& ioContext);
    virtual bool IsUnique() const;
    // The row reference of a new row for this item (see AWatchContext).
    virtual int64_t MakeRefCon(AWatchContext& ioContext) const;
    virtual void InitTVItem(TVItemInfo* ioInfo, AWatchContext& ioContext);
    virtual void Added(AWatchContext& ioContext, int32_t inRow);
    virtual void Collapsed(AWatchContext& ioContext, int32_t inRow);
    virtual void Expanded(AWatchContext& ioContext, int32_t inRow);
    virtual bool IsExpandable(AWatchContext& ioContext) const;
    // True: the refresh goes on into the row's children.
    virtual bool UpdateContents(AWatchContext& ioContext, int32_t inRow, bool inForce, const TVItemInfo& inInfo);
    virtual int16_t GetIconID() const;
    [[nodiscard]] virtual ovak::VError ReadFromStream(ovak::VStream* ioStream, int32_t inParam);
    [[nodiscard]] virtual ovak::VError WriteToStream(ovak::VStream* ioStream) const;
    // The language's kind of the value (5: undefined); the declared length
    // of strings and the class name of objects when asked.
    virtual uint8_t GetVarKind(AWatchContext& ioContext, int16_t* outLength, ovak::VString* outClassName) const;
    virtual void SetIndex(int32_t inIndex);
    virtual void SetIndex2(int32_t inIndex);
    virtual void CopyValueToScrap(AWatchContext& ioContext, ovak::VScrap& ioScrap) const;
    // Makes the children rows under inRow.
    virtual void Reload(AWatchContext& ioContext, int32_t inRow);
    virtual bool DoLoadFromJSON(AWatchContext& ioContext, const ovak::VJSONObject* inObject);
    virtual bool DoSaveToJSON(AWatchContext& ioContext, ovak::VJSONObject* ioObject) const;

    // One record of the stream form: type, category for type 1, the data.
    [[nodiscard]] ovak::VError WriteToStreamGeneric(ovak::VStream* ioStream) const;
    // One element of the JSON form; outValue is left alone when the item
    // cannot describe itself.
    void SaveToJSON(AWatchContext& ioContext, ovak::VJSONValue& outValue) const;
    // Rebuilds the children of an expanded row and sets its expandable flag.
    void UpdateContentsAndReloadIfNecessary(AWatchContext& ioContext, int32_t inRow, const TVItemInfo& inInfo);

    // Creators: a new item owned by the caller, or null.
    static AWatch* NewWatch(eWatchType inType, eWatchCategories inCategory);
    static AWatch* NewWatchFromStream(ovak::VStream* ioStream);
    static AWatch* NewWatchFromJSON(AWatchContext& ioContext, const ovak::VJSONValue& inValue);
    // Takes the formula over (disposed when no item holds it).
    static AWatch* NewWatchFromCalc(VDBLanguageContext* inContext, ovak::VDB8ZTableProxy* inTable, calcrec** inFormula);
    static AWatch* NewWatchFromChampOper(VDBLanguageContext* inContext, ovak::VDB8ZTableProxy* inTable,
                                         const champoper& inToken);
    // The smallest expression around token inPosition (from 1) of a line.
    static AWatch* NewWatchFromCalcMinimal(VDBLanguageContext* inContext, ovak::VDB8ZTableProxy* inTable,
                                           calcrec** inLine, int16_t inPosition, bool inUnused, int16_t* outDone);
    static void SetFormulaJSONProperty(ovak::VJSONObject* ioObject, calcrec** inFormula);
    // Null when "formula" is absent or does not tokenize.
    static calcrec** CreateFormulaFromJSONProperty(AWatchContext& ioContext, const ovak::VJSONObject* inObject);

protected:
    // The category number written after the type (categories only).
    virtual int32_t GetStreamCategory() const { return 0; }

private:
    eWatchType fType;
    int32_t fRefCount = 0;
};

// Holds at most one item (one count).
class AWatchRef : public ovak::VObject {
public:
    AWatchRef() = default;
    explicit AWatchRef(AWatch* inWatch) { aSetWatch(inWatch); }
    AWatchRef(const AWatchRef&) = delete;
    AWatchRef& operator=(const AWatchRef&) = delete;
    ~AWatchRef() override { _xReset(); }

    void aSetWatch(AWatch* inWatch);
    void _xReset();
    AWatch* Get() const { return fWatch; }
    AWatch* operator->() const { return fWatch; }
    explicit operator bool() const { return fWatch != nullptr; }

private:
    AWatch* fWatch = nullptr;
};

// The items of a list's rows. A row keeps a handle into this table, never
// an item's address: a reference that another list or program made, or one
// whose row is gone, decodes to nothing. A handle has its low two bits
// clear and is above 255 (the form the tree view reserves for items);
// tables and fields without an object keep their tag form instead.
class AWatchRowTable {
public:
    AWatchRowTable() = default;
    AWatchRowTable(const AWatchRowTable&) = delete;
    AWatchRowTable& operator=(const AWatchRowTable&) = delete;
    ~AWatchRowTable();

    // Keeps one count of the item; 0 when the table cannot grow.
    int64_t Add(AWatch* inWatch);
    // The item of a handle of this table, or null.
    AWatch* Find(int64_t inHandle) const;
    // Gives the handle's count back; the handle is dead from now on.
    void Remove(int64_t inHandle);
    size_t GetLiveCount() const { return fLive; }

private:
    struct Slot {
        AWatch* fWatch = nullptr;
        uint32_t fGeneration = 1;
    };
    std::vector<Slot> fSlots;
    std::vector<uint32_t> fFree;
    size_t fLive = 0;
};

// Row references in the tag form.
int64_t AWatch_MakeFieldTag(int16_t inTable, int16_t inField);
// Decodes a row reference into the holder (left alone for no item).
void GetWatchFromRefCon(int64_t inReference, AWatchRef& ioHolder, const AWatchRowTable* inTable);

// The light context of one list operation.
class AWatchContext : public ovak::VObject {
public:
    // From a delegate and the view that shows its tree (view may be null:
    // the delegate's own tree).
    AWatchContext(VWatchViewDelegate* inDelegate, VFormObject_listView* inView);
    // From a frame alone: values formatted in that frame, no rows.
    explicit AWatchContext(cctLink* inLink);

    cctLink* GetLink() const { return fLink; }
    VDBLanguageContext* GetLanguageContext() const { return fLanguage; }
    VDBLanguageContext_interpreted* GetInterpreted() const;
    VFormObject_listView* GetView() const { return fView; }
    VWatchViewDelegate* GetDelegate() const { return fDelegate; }
    ATreeView_Mac* GetTree() const { return fTree; }
    AWatchRowTable* GetRowTable() const;
    ovak::V8ZDatabase* GetDatabase() const;

    V8ZVariables* GetLocals() const;
    uint32_t GetViewOptions() const;
    // The pane is tied to a stopped line.
    bool IsDebugger() const;
    // The identifier of the shown frame in the call chain, 0 without one.
    uint32_t GetFrameID() const;

    // Row operations (rows are tree item indexes, -1 none or the top level).
    int32_t AddWatch(int32_t inParent, int32_t inAfter, AWatch& ioWatch);
    int32_t AddWatch(AWatch& ioWatch, bool inEdit, bool inUnique);
    int32_t FindByWatch(const AWatch& inWatch);
    int32_t AddCategory(AWatch& ioCategory, int32_t inParent, int32_t inAfter);
    int32_t AddExpression(const ovak::VString& inText, bool inEdit, bool inUnique);
    int32_t AddExpression(calcrec** inFormula, bool inEdit, bool inUnique);
    int32_t AddNewExpression(bool inUseEditor);
    // The item of a row (the holder keeps it while the caller uses it).
    bool GetRowWatch(int32_t inRow, AWatchRef& outHolder) const;

    // The standard categories and the children some categories list.
    void FillWithCategories();
    void FillWithVariables(int32_t inRow, V8ZVariables* inTable, uint8_t inScope);
    void FillWithParameters(int32_t inRow);
    void FillWithLineObjects(int32_t inRow);
    void _GetLineWatches(int16_t inLine, std::vector<AWatch*>& ioList);

    // Refreshes every row: top-level rows, and the children of rows whose
    // item asks for it.
    void UpdateContents(bool inForce);
    // Refreshes one row and, when its item asks, its children.
    void UpdateRow(int32_t inRow, bool inForce) { _UpdateRow(inRow, inForce); }
    // Refreshes only the expanded children of a row: what a list whose
    // values did not change still has to look at.
    void UpdateExpandedChildren(int32_t inRow, bool inForce);

    // The stream form: a marker byte 1 before each record, its row flags
    // after, a byte 0 at the end.
    [[nodiscard]] ovak::VError GetWatches(bool inSelectedOnly, ovak::VStream* ioStream, ovak::VString* outLabels);
    // Reads at most inLength bytes; stops at the first bad record, keeping
    // the rows read before. The number of rows added.
    int32_t LoadWatches(const void* inBytes, int32_t inLength);
    void GetWatches(bool inSelectedOnly, ovak::VJSONValue& outValue, int32_t inParent, bool inChildren);
    int32_t LoadWatches(const ovak::VJSONValue& inValue);

private:
    void _UpdateRow(int32_t inRow, bool inForce);

    cctLink* fLink = nullptr;
    VDBLanguageContext* fLanguage = nullptr;
    VFormObject_listView* fView = nullptr;
    VWatchViewDelegate* fDelegate = nullptr;
    ATreeView_Mac* fTree = nullptr;
    mutable uint32_t fFrameID = 0;
    mutable bool fFrameKnown = false;
};

// The item for what a language pointer points to, or null.
AWatch* BuildWatchFromPointer(AWatchContext& ioContext, V8ZPointer* inPointer);

// Suspends the watched process for the time of one callback of the list
// when it is not the calling one.
class VTaskSwitcher : public ovak::VObject {
public:
    explicit VTaskSwitcher(int32_t inProcess);
    ~VTaskSwitcher() override;
    VTaskSwitcher(const VTaskSwitcher&) = delete;
    VTaskSwitcher& operator=(const VTaskSwitcher&) = delete;

private:
    int32_t fSuspended = 0;
    bool fSwitched = true;
};

// The row flags the watch list reads.
enum : uint32_t {
    kWatchRow_Expanded = 0x02,
    kWatchRow_HasChildren = 0x04,
    kWatchRow_LabelOnly = 0x08,
    kWatchRow_Expandable = 0x20,
};
