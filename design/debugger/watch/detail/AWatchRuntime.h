// The runtime explorer's items of the database's life: named sets and
// selections, locked records, semaphores, processes, the time the
// scheduler and the network layer spend in each activity, and the state
// of the current process (transaction, automatic relations, triggers,
// query destination and limit). Each keeps only its own fields in the
// stream and JSON forms; items of one type compare by those fields.
// Thread rule: as every watch item, used by the task that shows the list.
#pragma once

#include <cstdint>
#include <vector>

#include "design/debugger/watch/detail/AWatch.h"
#include "interpreter/processes/V8ZSemaphore.h"

// The name slots of the timing items.
const char* AWatch_CommSlotName(int16_t inSlot);        // 0..30, null beyond
const char* AWatch_SchedulerSlotName(int16_t inSlot);   // 0..6, null beyond
// The value text of a timing slot: "-" without activity, else the time in
// milliseconds per second of the 3-second window and the calls per second.
ovak::VString AWatch_TimingText(int64_t inMicroseconds, int64_t inCalls);

// A named set (type 6) or a named selection (type 12).
class AWatchNamedList : public AWatch {
public:
    AWatchNamedList(eWatchType inType, const ovak::VString& inName, int16_t inTable, int32_t inCount)
        : AWatch(inType), fName(inName), fTable(inTable), fCount(inCount)
    {}
    bool IsEqual(const AWatch& inOther, AWatchContext& ioContext) const override;
    void GetLabelString(ovak::VString& ioText, AWatchContext& ioContext, uint32_t inOptions) const override;
    void GetValueString(ovak::VString& ioText, AWatchContext& ioContext, uint32_t inOptions) const override;
    [[nodiscard]] ovak::VError ReadFromStream(ovak::VStream* ioStream, int32_t inParam) override;
    [[nodiscard]] ovak::VError WriteToStream(ovak::VStream* ioStream) const override;
    bool DoLoadFromJSON(AWatchContext& ioContext, const ovak::VJSONObject* inObject) override;
    bool DoSaveToJSON(AWatchContext& ioContext, ovak::VJSONObject* ioObject) const override;
    const ovak::VString& GetName() const { return fName; }
    void SetFound(int16_t inTable, int32_t inCount) { fTable = inTable, fCount = inCount; }

private:
    ovak::VString fName;
    int16_t fTable;
    int32_t fCount;
};

class AWatchSet : public AWatchNamedList {
public:
    AWatchSet() : AWatchNamedList(eWatchType_NamedSet, ovak::VString(), 0, 0) {}
    AWatchSet(const ovak::VString& inName, int16_t inTable, int32_t inCount)
        : AWatchNamedList(eWatchType_NamedSet, inName, inTable, inCount)
    {}
    AWatch* Clone() const override { return new AWatchSet(*this); }
    int16_t GetIconID() const override { return 867; }
};

class AWatchNamedSelection : public AWatchNamedList {
public:
    AWatchNamedSelection() : AWatchNamedList(eWatchType_NamedSelection, ovak::VString(), 0, 0) {}
    AWatchNamedSelection(const ovak::VString& inName, int16_t inTable, int32_t inCount)
        : AWatchNamedList(eWatchType_NamedSelection, inName, inTable, inCount)
    {}
    AWatch* Clone() const override { return new AWatchNamedSelection(*this); }
    int16_t GetIconID() const override { return 872; }
};

class AWatchLockedRecords : public AWatch {
public:
    explicit AWatchLockedRecords(int16_t inTable = 0) : AWatch(eWatchType_LockedRecords), fTable(inTable) {}
    AWatch* Clone() const override { return new AWatchLockedRecords(*this); }
    bool IsEqual(const AWatch& inOther, AWatchContext& ioContext) const override;
    void GetLabelString(ovak::VString& ioText, AWatchContext& ioContext, uint32_t inOptions) const override;
    void GetValueString(ovak::VString& ioText, AWatchContext& ioContext, uint32_t inOptions) const override;
    int16_t GetIconID() const override { return 877; }
    [[nodiscard]] ovak::VError ReadFromStream(ovak::VStream* ioStream, int32_t inParam) override;
    [[nodiscard]] ovak::VError WriteToStream(ovak::VStream* ioStream) const override;
    bool DoLoadFromJSON(AWatchContext& ioContext, const ovak::VJSONObject* inObject) override;
    bool DoSaveToJSON(AWatchContext& ioContext, ovak::VJSONObject* ioObject) const override;
    int16_t GetTable() const { return fTable; }

private:
    int16_t fTable;
};

class AWatchSemaphore : public AWatch {
public:
    AWatchSemaphore(const ovak::VString& inName = ovak::VString(),
                    ENamedSemaphoreRange inRange = eSemaphoreRange_Global)
        : AWatch(eWatchType_Semaphore), fName(inName), fRange(inRange)
    {}
    AWatch* Clone() const override { return new AWatchSemaphore(*this); }
    bool IsEqual(const AWatch& inOther, AWatchContext& ioContext) const override;
    void GetLabelString(ovak::VString& ioText, AWatchContext& ioContext, uint32_t inOptions) const override;
    void GetValueString(ovak::VString& ioText, AWatchContext& ioContext, uint32_t inOptions) const override;
    int16_t GetIconID() const override { return 868; }
    [[nodiscard]] ovak::VError ReadFromStream(ovak::VStream* ioStream, int32_t inParam) override;
    [[nodiscard]] ovak::VError WriteToStream(ovak::VStream* ioStream) const override;
    bool DoLoadFromJSON(AWatchContext& ioContext, const ovak::VJSONObject* inObject) override;
    bool DoSaveToJSON(AWatchContext& ioContext, ovak::VJSONObject* ioObject) const override;
    const ovak::VString& GetName() const { return fName; }
    ENamedSemaphoreRange GetRange() const { return fRange; }

private:
    ovak::VString fName;
    ENamedSemaphoreRange fRange;
};

class AWatchProcess : public AWatch {
public:
    explicit AWatchProcess(int32_t inNumber = 1) : AWatch(eWatchType_Process), fNumber(inNumber) {}
    AWatch* Clone() const override { return new AWatchProcess(*this); }
    bool IsEqual(const AWatch& inOther, AWatchContext& ioContext) const override;
    void GetLabelString(ovak::VString& ioText, AWatchContext& ioContext, uint32_t inOptions) const override;
    void GetValueString(ovak::VString& ioText, AWatchContext& ioContext, uint32_t inOptions) const override;
    int16_t GetIconID() const override { return 874; }
    // The stream form keeps 16 bits of the number, as it always did.
    [[nodiscard]] ovak::VError ReadFromStream(ovak::VStream* ioStream, int32_t inParam) override;
    [[nodiscard]] ovak::VError WriteToStream(ovak::VStream* ioStream) const override;
    bool DoLoadFromJSON(AWatchContext& ioContext, const ovak::VJSONObject* inObject) override;
    bool DoSaveToJSON(AWatchContext& ioContext, ovak::VJSONObject* ioObject) const override;
    int32_t GetNumber() const { return fNumber; }

private:
    int32_t fNumber;
};

// A timing slot of the network layer (type 46) or of the scheduler (47).
class AWatchTiming : public AWatch {
public:
    AWatchTiming(eWatchType inType, int16_t inSlot) : AWatch(inType), fSlot(inSlot) {}
    bool IsEqual(const AWatch& inOther, AWatchContext& ioContext) const override;
    void GetLabelString(ovak::VString& ioText, AWatchContext& ioContext, uint32_t inOptions) const override;
    void GetValueString(ovak::VString& ioText, AWatchContext& ioContext, uint32_t inOptions) const override;
    int16_t GetIconID() const override { return 877; }
    [[nodiscard]] ovak::VError ReadFromStream(ovak::VStream* ioStream, int32_t inParam) override;
    [[nodiscard]] ovak::VError WriteToStream(ovak::VStream* ioStream) const override;
    int16_t GetSlot() const { return fSlot; }
    void SetSlot(int16_t inSlot) { fSlot = inSlot; }

private:
    int16_t fSlot;
};

class AWatchTimeInComm : public AWatchTiming {
public:
    explicit AWatchTimeInComm(int16_t inSlot = 0) : AWatchTiming(eWatchType_CommTime, inSlot) {}
    AWatch* Clone() const override { return new AWatchTimeInComm(*this); }
};

class AWatchSchedulerTime : public AWatchTiming {
public:
    explicit AWatchSchedulerTime(int16_t inSlot = 0) : AWatchTiming(eWatchType_SchedulerTime, inSlot) {}
    AWatch* Clone() const override { return new AWatchSchedulerTime(*this); }
    bool DoLoadFromJSON(AWatchContext& ioContext, const ovak::VJSONObject* inObject) override;
    bool DoSaveToJSON(AWatchContext& ioContext, ovak::VJSONObject* ioObject) const override;
};

// The state of the current process and the web server: a label and a
// value text each, nothing stored.
class AWatchStateItem : public AWatch {
public:
    explicit AWatchStateItem(eWatchType inType) : AWatch(inType) {}
    AWatch* Clone() const override { return new AWatchStateItem(*this); }
    bool IsEqual(const AWatch& inOther, AWatchContext&) const override { return inOther.GetType() == GetType(); }
    void GetLabelString(ovak::VString& ioText, AWatchContext& ioContext, uint32_t inOptions) const override;
    void GetValueString(ovak::VString& ioText, AWatchContext& ioContext, uint32_t inOptions) const override;
    int16_t GetIconID() const override { return 877; }
    // The types this class stands for.
    static bool IsStateType(eWatchType inType);
};

// The query destination of the current process (type 26): its value says
// where results go, and a set, a named selection or a variable destination
// shows that item as its one child.
class AWatchSearchDestination : public AWatchStateItem {
public:
    AWatchSearchDestination() : AWatchStateItem(eWatchType_SearchDestination) {}
    AWatch* Clone() const override { return new AWatchSearchDestination(*this); }
    bool IsExpandable(AWatchContext& ioContext) const override;
    void InitTVItem(TVItemInfo* ioInfo, AWatchContext& ioContext) override;
    void Expanded(AWatchContext& ioContext, int32_t inRow) override { Reload(ioContext, inRow); }
    void Collapsed(AWatchContext& ioContext, int32_t inRow) override;
    bool UpdateContents(AWatchContext& ioContext, int32_t inRow, bool inForce, const TVItemInfo& inInfo) override;
    void Reload(AWatchContext& ioContext, int32_t inRow) override;
};

// The web server's hits: the rate since the previous display, which the
// item remembers (a new item or a copy starts without one).
class AWatchWebNumHits : public AWatchStateItem {
public:
    AWatchWebNumHits() : AWatchStateItem(eWatchType_WebHits) {}
    AWatchWebNumHits(const AWatchWebNumHits& inOther) : AWatchStateItem(inOther) {}
    AWatch* Clone() const override { return new AWatchWebNumHits(*this); }
    void GetValueString(ovak::VString& ioText, AWatchContext& ioContext, uint32_t inOptions) const override;

private:
    mutable uint32_t fLastTicks = 0;
    mutable uint32_t fLastHits = 0;
};

// The item of one of this file's types, or null.
AWatch* AWatch_NewRuntimeItem(eWatchType inType);

// The children of a list category (sets, named selections, semaphores,
// processes) for the watched process, new items owned by the caller; the
// other categories give none. Sets and selections: the interprocess ones,
// then the process's own, each name decorated for its range.
void AWatch_GetListCategoryItems(AWatchContext& ioContext, eWatchCategories inCategory, std::vector<AWatch*>& outItems);
