// One sampled value of the server administration data model: the machine's
// name, the memory in use, one column of one user or process row... On the
// machine that runs the database a concrete class (a proxy) samples it from
// its source; on a remote client it is rebuilt from the monitor data stream.
// Besides its value it keeps an optional history of (time, value) points
// with an automatic mode that coarsens the sampling as the history grows,
// an update schedule, the data-model version of its last change, the names
// of the window variables that show it and a link to a main brother (the
// controller of a sibling row its values merge into).
// Data-model time is an unsigned 32-bit count of milliseconds since the
// data controller's set-up; it wraps after 49.7 days, so times are compared
// by their difference (monitor_TimeIsAfter), never by their order.
// Thread rule: controllers take no lock of their own; they are sampled and
// read under the lock of the server data controller or of their array.
#pragma once

#include <cstdint>
#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "platform/core/VTime.h"

namespace ovak {

class V8ZMonitor;
class VObjectController;
class VPicture;
class VStream;

// What a value controller samples (and so which class implements it).
using EValueControllerType = int32_t;

// How the window reads and binds a value.
enum EValueType : int32_t {
    kValueType_None = -1,
    kValueType_String = 0,
    kValueType_Real = 1,
    kValueType_Long = 2,
    kValueType_Picture = 3,
    kValueType_Time = 4,
    kValueType_DateAndTime = 5,
    kValueType_LongList = 6,
    kValueType_RealList = 7,
};

// Whether data-model time inTime comes after inReference, across a wrap of
// the 32-bit count (any two times less than 24.8 days apart compare right).
inline bool monitor_TimeIsAfter(uint32_t inTime, uint32_t inReference) { return int32_t(inTime - inReference) > 0; }

// A point of a history: data-model time, value.
using VHistoryPoint = std::pair<uint32_t, float>;

// The points of a history, oldest first: a vector with a moving start, so
// that the many controllers without a history (every column of every row)
// allocate nothing, and dropping the oldest points stays cheap (the dropped
// room is given back once it is over half the vector).
class VHistoryQueue {
public:
    using value_type = VHistoryPoint;
    using iterator = std::vector<VHistoryPoint>::iterator;
    using const_iterator = std::vector<VHistoryPoint>::const_iterator;
    using const_reverse_iterator = std::vector<VHistoryPoint>::const_reverse_iterator;

    bool empty() const { return fStart == fPoints.size(); }
    size_t size() const { return fPoints.size() - fStart; }
    const VHistoryPoint& front() const { return fPoints[fStart]; }
    const VHistoryPoint& back() const { return fPoints.back(); }
    const VHistoryPoint& operator[](size_t inIndex) const { return fPoints[fStart + inIndex]; }
    iterator begin() { return fPoints.begin() + std::ptrdiff_t(fStart); }
    iterator end() { return fPoints.end(); }
    const_iterator begin() const { return fPoints.begin() + std::ptrdiff_t(fStart); }
    const_iterator end() const { return fPoints.end(); }
    const_reverse_iterator rbegin() const { return fPoints.rbegin(); }
    const_reverse_iterator rend() const { return fPoints.rend() - std::ptrdiff_t(fStart); }

    template <typename... Args>
    void emplace_back(Args&&... inArgs)
    {
        fPoints.emplace_back(std::forward<Args>(inArgs)...);
    }
    void push_back(const VHistoryPoint& inPoint) { fPoints.push_back(inPoint); }
    void pop_front()
    {
        if (++fStart * 2 > fPoints.size() && fStart >= 16) {
            fPoints.erase(fPoints.begin(), fPoints.begin() + std::ptrdiff_t(fStart));
            fStart = 0;
        }
    }
    void resize(size_t inSize, const VHistoryPoint& inPoint) { fPoints.resize(fStart + inSize, inPoint); }
    void clear()
    {
        fPoints.clear();
        fStart = 0;
    }
    bool operator==(const VHistoryQueue& inOther) const
    {
        return std::equal(begin(), end(), inOther.begin(), inOther.end());
    }

private:
    std::vector<VHistoryPoint> fPoints;
    size_t fStart = 0;
};

// One row of automatic history sampling: the sampling interval for a
// history whose span lies between the two spans (milliseconds).
class VHistoryUpdateInfos : public VObject {
public:
    VHistoryUpdateInfos(uint32_t inInterval, uint32_t inMinimumSpan, uint32_t inMaximumSpan)
        : fInterval(inInterval), fMinimumSpan(inMinimumSpan), fMaximumSpan(inMaximumSpan)
    {}
    uint32_t fInterval;
    uint32_t fMinimumSpan;
    uint32_t fMaximumSpan;
};

class VValueController : public VObject, public IRefCountable {
public:
    // A new controller of the class the code names, holding one reference,
    // or null for a code no class answers.
    static VValueController* Factory(EValueControllerType inType);

    VValueController();
    explicit VValueController(const VString& inName);
    ~VValueController() override;

    // Slots, in order.
    virtual void Reinit() {}
    // Samples when due (see the source) and tells whether the value changed;
    // inVersion is the version the model takes if anything changed.
    virtual bool UpdateIfNeeded(uint32_t inTime, int64_t inVersion);
    virtual EValueControllerType GetControllerType() const = 0;
    virtual int32_t GetValueType() const = 0;
    virtual void GetFormattedString(VString&) const {}
    virtual int32_t GetLong() const { return -1; }
    virtual double GetReal() const { return -1.0; }
    virtual void GetTime(VTime&) const {}
    // A retained picture, or null.
    virtual VPicture* RetainPicture() const { return nullptr; }
    virtual void GetLongList(std::vector<int32_t>&) const {}
    virtual void GetRealList(std::vector<double>&) const {}
    virtual void AddToLong(int32_t) {}
    virtual void AddToReal(double) {}
    virtual void SetHistoryAutoUpdateInfos(bool inOn);
    virtual double GetHistoryMinimumLimit() const { return 0; }
    virtual double GetHistoryMaximumLimit() const { return -1; }
    virtual void GetHistoryUnity(VString&) const {}
    // The whole controller's record: name, IDs, interval, dirty flag,
    // history block, then the value (WriteValueToStream).
    [[nodiscard]] virtual VError ReadFromStream(VStream* ioStream, int32_t inParam = 0);
    [[nodiscard]] virtual VError WriteToStream(VStream* ioStream, int32_t inParam = 0) const;
    [[nodiscard]] virtual VError ReadValueFromStream(VStream* ioStream) = 0;
    [[nodiscard]] virtual VError WriteValueToStream(VStream* ioStream) const = 0;
    virtual bool _UpdateValue(uint32_t) { return false; }

    void _SetName(const VString& inName);
    void GetName(VString& outName) const { outName = fName; }
    const VString& GetName() const { return fName; }
    int32_t GetID() const { return fID; }

    void SetMinimumIntervalUpdate(int32_t inMilliseconds) { fMinimumIntervalUpdate = inMilliseconds; }
    int32_t GetMinimumIntervalUpdate() const { return fMinimumIntervalUpdate; }
    int64_t GetLastChangeVersion() const { return fLastChangeVersion; }

    // Histories.
    void ActivateValuesHistory(uint32_t inDuration);
    void SetHistoryDuration(uint32_t inDuration);
    bool IsHistoryActive() const { return fHistoryActive; }
    uint32_t GetHistoryDuration() const { return fHistoryDuration; }
    void ClearHistory();
    void InsertNewValueInHistoryNow(uint32_t inTime, double inValue, bool inMerged, bool inAutoFrequency);
    // The history the window shows: the merged one for a main row that
    // merges, else the own one.
    void CopyValuesHistory(VHistoryQueue& outHistory) const;
    const VHistoryQueue& GetHistory() const { return fHistory; }
    const VHistoryQueue& GetMergedHistory() const { return fMergedHistory; }
    int32_t GetCurrentAutoUpdateRow() const { return fCurrentAutoUpdateRow; }
    int32_t GetAutoUpdateRowCount() const { return fAutoUpdateRowCount; }

    // Forced updates: the next UpdateIfNeeded samples whatever the interval
    // (and, with inAlsoReportChange, reports a change even for an equal value).
    void ForceNextUpdate(bool inAlsoReportChange) { _ForceNextUpdate(inAlsoReportChange); }
    void _ForceNextUpdate(bool inAlsoReportChange);
    void CancelForceNextUpdate();
    // A change made from outside the sampling (a merge from a sibling),
    // reported by the next UpdateIfNeeded.
    void SetPendingChange() { fPendingChange = true; }

    void SetAssociatedDirtyDial8ZVarController(VValueController* inController);
    VValueController* GetAssociatedDirtyDial8ZVarController() const { return fAssociatedDirty; }

    // Window variable names.
    bool NeedsIsDirty8ZVariable() const { return fNeedsDirtyVariable; }
    void SetNeedsIsDirty8ZVariable(bool inNeeds);
    const VString& GetVariableName() const;
    const VString& GetTimeVariableName() const;
    const VString& GetDateVariableName() const;
    const VString& GetDirtyVariableName() const { return fDirtyVariableName; }

    void SetParentObjectController(VObjectController* inParent);
    VObjectController* GetParentObjectController() const { return fParentObject; }

    // The main brother.
    void SetMainBrother(VValueController* inBrother);
    void SetMainBrotherForID(int32_t inID);
    void CheckAndUpdateMainBrotherWithID();
    void ReleaseRefToMainBrother();
    VValueController* GetMainBrother() const { return fMainBrother; }
    int32_t GetMainBrotherID() const { return fMainBrotherID; }
    bool GetMainBrotherChanged() const { return fMainBrotherChanged; }
    void SetMainBrotherChanged(bool inChanged) { fMainBrotherChanged = inChanged; }
    bool MustReturnMergedValues() const;

    [[nodiscard]] VError ReadHistoryFromStream(VStream* ioStream);
    [[nodiscard]] VError WriteHistoryToStream(VStream* ioStream, uint32_t inSince) const;

    // The dirty variable name of a controller name (see the source).
    static VString ComputeDirtyVariableName(const VString& inName);

protected:
    // (Re)initialises the source and sets the class's interval.
    virtual void _Init() {}
    bool _ConsumeForceChange()
    {
        const bool force = fForceChange;
        fForceChange = false;
        return force;
    }
    bool IsForceChange() const { return fForceChange; }

private:
    void _DoAutoUpdateHistoryFrequency();
    void _ReleaseBrother();

    V8ZMonitor* fMonitor = nullptr;   // retained
    // What the sampling and the refresh cycle read of every value, kept
    // together at the head of the object so that a walk over many values
    // touches one cache line of each.
    int32_t fID = 0;
    uint32_t fNextUpdateTime = 0;
    int64_t fLastChangeVersion = 0;
    VObjectController* fParentObject = nullptr;   // not retained
    int32_t fMinimumIntervalUpdate = -1;
    bool fUpdatedOnce = false;
    bool fNeedsDirtyVariable = false;
    bool fForceChange = false;
    bool fPendingChange = false;
    VValueController* fAssociatedDirty = nullptr;   // retained
    bool fHistoryActive = false;
    std::vector<VHistoryUpdateInfos> fAutoUpdateRows;
    int32_t fAutoUpdateRowCount = 0;
    int32_t fCurrentAutoUpdateRow = 0;
    VString fName;
    mutable VString fVariableName;
    VString fDirtyVariableName;
    mutable VString fTimeVariableName;
    mutable VString fDateVariableName;
    uint32_t fHistoryDuration = 0;
    uint32_t fFirstHistoryTime = 0;
    VHistoryQueue fHistory;
    VHistoryQueue fMergedHistory;
    VValueController* fMainBrother = nullptr;   // retained unless this
    int32_t fMainBrotherID = 0;
    bool fMainBrotherChanged = false;
};

// The local time, sampled every 499 ms; its text is the local time's.
class VValueController_LocalTime : public VValueController {
public:
    VValueController_LocalTime();
    explicit VValueController_LocalTime(const VString& inName);

    EValueControllerType GetControllerType() const override { return 0; }
    int32_t GetValueType() const override { return kValueType_String; }
    void GetFormattedString(VString& outText) const override;
    int32_t GetLong() const override;
    void GetTime(VTime& outTime) const override { outTime = fTime; }
    [[nodiscard]] VError ReadValueFromStream(VStream* ioStream) override;
    [[nodiscard]] VError WriteValueToStream(VStream* ioStream) const override;
    bool _UpdateValue(uint32_t inTime) override;

protected:
    void _Init() override;

private:
    VTime fTime;
};

// Applied to each controller of a list: mode 1 releases the controller and
// nulls its place, mode 0 clears both its histories.
class FunctorForVVC {
public:
    explicit FunctorForVVC(int32_t inMode) : fMode(inMode) {}
    void operator()(VValueController*& ioController) const;

private:
    int32_t fMode;
};

}   // namespace ovak
