// The base of the value controllers: the sampling rule, histories and their
// automatic sampling rows, the window variable names, the main-brother link
// and the stream record; the local-time controller and the factory.
#include "design/monitor/detail/VValueController.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <limits>

#include "design/monitor/V8ZMonitor.h"
#include "design/monitor/detail/VObjectController.h"
#include "design/monitor/detail/MonitorStream.h"
#include "platform/core/VStream.h"

namespace ovak {

namespace {

// The seven rows of automatic history sampling: interval, minimum span and
// maximum span of the history they apply to.
constexpr uint32_t kAutoRows[7][3] = {
    {1000, 0, 60000},              // 1 minute
    {10000, 60000, 900000},        // 15 minutes
    {30000, 900000, 1800000},      // 30 minutes
    {60000, 1800000, 3600000},     // 1 hour
    {60000, 3600000, 7200000},     // 2 hours
    {60000, 7200000, 10800000},    // 3 hours
    {60000, 10800000, 14400000},   // 4 hours
};

// Floor for a history's length in milliseconds, equal to the longest span of the first automatic
// row.
constexpr uint32_t kMinimumHistoryDuration = 60000;
// Points blocks count in 16 bits: a longer history sends its newest points.
constexpr size_t kMaxPointsInBlock = size_t(std::numeric_limits<int16_t>::max());

// Unsigned subtraction keeps the span right across a clock wrap: from 4294967000 to 500 gives 796.
// Fewer than two points have no span.
uint32_t Span(const VHistoryQueue& inHistory)
{
    return inHistory.size() < 2 ? 0 : inHistory.back().first - inHistory.front().first;
}

// Whether a point of time inTime is sent by a block written since inSince:
// since 0 sends every point (a full snapshot), whatever the clock's wraps.
bool IsSentSince(uint32_t inTime, uint32_t inSince) { return inSince == 0 || monitor_TimeIsAfter(inTime, inSince); }

// Writes the newest points after inSince as a block: count, total, then, if count is not 0, the
// base time, the compact flag and the points. With times 1000, 2000, 3000 and inSince 1500, count
// is 2, total is 3 and the base is 2000. ReadPoints must read the same layout.
VError WritePoints(VStream* ioStream, const VHistoryQueue& inHistory, uint32_t inSince)
{
    size_t count = 0;
    // Walks back from the newest point and stops at the first one already sent, which relies on
    // the points being in time order.
    for (auto it = inHistory.rbegin(); it != inHistory.rend() && count < kMaxPointsInBlock; ++it, ++count)
        if (!IsSentSince(it->first, inSince))
            break;
    // The total lets the reader trim its own copy to the writer's length, including points the
    // writer has dropped since.
    const size_t total = std::min(inHistory.size(), kMaxPointsInBlock);
    ioStream->PutWord(int16_t(count));
    ioStream->PutWord(int16_t(total));
    if (count == 0)
        return ioStream->GetLastError();
    const size_t first = inHistory.size() - count;
    const uint32_t base = inHistory[first].first;
    // Times are sent as 16-bit offsets when the newest lies less than 65536 ms after the base.
    // That makes 6 bytes a point instead of 8; longer blocks send full times.
    const bool compact = inHistory.back().first - base < 65536;
    ioStream->PutLong(int32_t(base));
    ioStream->PutByte(compact ? 1 : 0);
    for (size_t i = first; i < inHistory.size() && ioStream->GetLastError() == VE_OK; ++i) {
        if (compact)
            ioStream->Put<uint16_t>(uint16_t(inHistory[i].first - base));
        else
            ioStream->PutLong(int32_t(inHistory[i].first));
        ioStream->PutFloat(inHistory[i].second);
    }
    return ioStream->GetLastError();
}

// Merges a block into a history already held. An empty block changes nothing, and a block that
// fails to read leaves the old points as they were.
VError ReadPoints(VStream* ioStream, VHistoryQueue& ioHistory)
{
    const int16_t count = ioStream->GetWord();
    const int16_t total = ioStream->GetWord();
    if (ioStream->GetLastError() != VE_OK || count < 1)
        return ioStream->GetLastError();
    // A block cannot send more points than the writer's history holds, and
    // each point takes at least 6 bytes: checked before anything changes.
    if (count > total)
        return ioStream->SetError(VE_STREAM_BAD_DATA);
    const uint32_t base = uint32_t(ioStream->GetLong());
    const uint8_t compact = ioStream->GetByte();
    if (ioStream->GetLastError() != VE_OK)
        return ioStream->GetLastError();
    // Tests the claimed size against what the stream can still give before memory is reserved for
    // it. A flag other than 0 or 1 is refused.
    if (compact > 1 || !monitor_detail::Fits(ioStream, int64_t(count), compact == 1 ? 6 : 8))
        return ioStream->SetError(VE_STREAM_BAD_DATA);
    // Points are collected apart first, so a read error halfway does not leave a half-updated
    // history.
    std::vector<VHistoryPoint> received(static_cast<size_t>(count));
    for (VHistoryPoint& point : received) {
        // The offset is added to the base in unsigned arithmetic, so a block that spans a clock
        // wrap gets its true times back.
        point.first = compact == 1 ? base + ioStream->GetUWord() : uint32_t(ioStream->GetLong());
        point.second = ioStream->GetFloat();
    }
    if (ioStream->GetLastError() != VE_OK)
        return ioStream->GetLastError();
    // The old points the writer still holds are its total less those just sent. With a total of 5
    // and a count of 2, the three newest old points stay, the queue grows to 5 and the received
    // points fill the last two places.
    const size_t keep = size_t(total - count);
    while (ioHistory.size() > keep)
        ioHistory.pop_front();
    ioHistory.resize(size_t(total), VHistoryPoint(0, 0.0f));
    std::copy(received.begin(), received.end(), ioHistory.end() - count);
    return VE_OK;
}

}   // namespace

// ---------------------------------------------------------------- life

VValueController::VValueController() : fMonitor(V8ZMonitor::Get()), fID(V8ZMonitor::GetNewID()) { fMonitor->Retain(); }

VValueController::VValueController(const VString& inName) : VValueController() { _SetName(inName); }

VValueController::~VValueController()
{
    // The brother, the associated controller and the monitor were each retained, so each is
    // released here. The monitor goes last.
    _ReleaseBrother();
    if (fAssociatedDirty != nullptr)
        fAssociatedDirty->Release();
    fMonitor->Release();
}

// ---------------------------------------------------------------- sampling

bool VValueController::UpdateIfNeeded(uint32_t inTime, int64_t inVersion)
{
    bool changed = false;
    // An interval of 0 or less is never due, so such a value is sampled once and again only when
    // forced through _ForceNextUpdate.
    const bool due = fMinimumIntervalUpdate > 0 && monitor_TimeIsAfter(inTime, fNextUpdateTime);
    if (due || !fUpdatedOnce) {
        // The sample is taken first and the flag tested second, so _UpdateValue always runs here.
        // The first sample counts as a change even when it answers false.
        changed = _UpdateValue(inTime) || !fUpdatedOnce;
        // The interval is read again after sampling because _UpdateValue may have changed it, for
        // example to -1 once a fixed value is known.
        if (fMinimumIntervalUpdate > 0)
            fNextUpdateTime = inTime + uint32_t(fMinimumIntervalUpdate);
    } else if (fPendingChange) {
        // A change noted earlier is reported without taking a new sample.
        changed = true;
    }
    if (!changed)
        return false;
    // Stamps the change with the caller's version and tells the row, so both carry the same
    // version for this change.
    fLastChangeVersion = inVersion;
    if (fParentObject != nullptr)
        fParentObject->NoteValueChange(this, inVersion);
    fUpdatedOnce = true;
    fPendingChange = false;
    return true;
}

void VValueController::_ForceNextUpdate(bool inAlsoReportChange)
{
    // Makes the next UpdateIfNeeded sample at once, whatever the interval, and report the result
    // as a change.
    fUpdatedOnce = false;
    if (inAlsoReportChange)
        fForceChange = true;
}

void VValueController::CancelForceNextUpdate()
{
    fUpdatedOnce = true;
    fForceChange = false;
}

void VValueController::SetAssociatedDirtyDial8ZVarController(VValueController* inController)
{
    if (inController == fAssociatedDirty)
        return;
    // The new controller is retained before the old one is released, so it cannot die if the old
    // one held its last other reference.
    if (inController != nullptr)
        inController->Retain();
    if (fAssociatedDirty != nullptr)
        fAssociatedDirty->Release();
    fAssociatedDirty = inController;
}

// ---------------------------------------------------------------- histories

void VValueController::ActivateValuesHistory(uint32_t inDuration)
{
    fHistoryActive = true;
    fHistoryDuration = std::max(inDuration, kMinimumHistoryDuration);
    // Zero means no first point yet; the next insertion sets it, and automatic sampling measures
    // its span from there.
    fFirstHistoryTime = 0;
}

void VValueController::SetHistoryDuration(uint32_t inDuration)
{
    fHistoryDuration = std::max(inDuration, kMinimumHistoryDuration);
}

void VValueController::ClearHistory()
{
    fHistory.clear();
    fMergedHistory.clear();
}

// Adds one point to the plain or the merged history and trims that queue to fHistoryDuration.
// Callers must insert in time order, since trimming looks at the front and WritePoints stops at
// the first old point.
void VValueController::InsertNewValueInHistoryNow(uint32_t inTime, double inValue, bool inMerged, bool inAutoFrequency)
{
    VHistoryQueue& history = inMerged ? fMergedHistory : fHistory;
    // Points older than the duration go; the age is the clock's difference,
    // right across a wrap.
    while (!history.empty() && inTime - history.front().first > fHistoryDuration)
        history.pop_front();
    // The value is narrowed to float, the precision the stream carries as well.
    history.emplace_back(inTime, float(inValue));
    if (fFirstHistoryTime == 0)
        fFirstHistoryTime = history.front().first;
    if (inAutoFrequency)
        _DoAutoUpdateHistoryFrequency();
}

void VValueController::CopyValuesHistory(VHistoryQueue& outHistory) const
{
    // A row that stands for its merged siblings gives the merged history, so the curve matches the
    // merged value.
    outHistory = MustReturnMergedValues() ? fMergedHistory : fHistory;
}

// Turns the automatic rows on or off. Turning them off keeps the interval and duration last set;
// turning them on replaces both with those of the chosen row.
void VValueController::SetHistoryAutoUpdateInfos(bool inOn)
{
    fAutoUpdateRows.clear();
    fAutoUpdateRowCount = 0;
    fCurrentAutoUpdateRow = 0;
    if (!inOn)
        return;
    for (const auto& row : kAutoRows)
        fAutoUpdateRows.emplace_back(row[0], row[1], row[2]);
    fAutoUpdateRowCount = int32_t(fAutoUpdateRows.size());
    if (fHistoryActive) {
        int32_t chosen = 0;
        if (fHistory.size() >= 2) {
            const uint32_t span = Span(fHistory);
            // The last row is the fallback for a span beyond the table. The first row that
            // contains the span wins: 60000 fits rows 0 and 1 and takes row 0, while 120000 takes
            // row 1, sampled every 10 seconds.
            chosen = fAutoUpdateRowCount - 1;
            for (int32_t i = 0; i < fAutoUpdateRowCount; ++i) {
                if (fAutoUpdateRows[size_t(i)].fMinimumSpan <= span &&
                    span <= fAutoUpdateRows[size_t(i)].fMaximumSpan) {
                    chosen = i;
                    break;
                }
            }
        }
        fCurrentAutoUpdateRow = chosen;
    }
    const VHistoryUpdateInfos& row = fAutoUpdateRows[size_t(fCurrentAutoUpdateRow)];
    fMinimumIntervalUpdate = int32_t(row.fInterval);
    // Rows join end to end, so keeping a row's maximum span lets the history grow until the next
    // row takes over.
    fHistoryDuration = std::max(row.fMaximumSpan, kMinimumHistoryDuration);
}

// Moves to a coarser row as the history gets longer, and never back to a finer one. On the last
// row there is nothing left to change.
void VValueController::_DoAutoUpdateHistoryFrequency()
{
    if (fAutoUpdateRowCount <= 0 || fCurrentAutoUpdateRow >= fAutoUpdateRowCount - 1 || fHistory.empty())
        return;
    // From the first point ever added: the span keeps growing after old
    // points are dropped.
    const uint32_t span = fHistory.back().first - fFirstHistoryTime;
    if (span <= fAutoUpdateRows[size_t(fCurrentAutoUpdateRow)].fMaximumSpan)
        return;
    // Searches forward for the first row long enough, so a long gap between samples may skip
    // several rows. A span beyond the table ends on the last one.
    int32_t next = fAutoUpdateRowCount - 1;
    for (int32_t i = fCurrentAutoUpdateRow + 1; i < fAutoUpdateRowCount; ++i) {
        if (fAutoUpdateRows[size_t(i)].fMaximumSpan >= span) {
            next = i;
            break;
        }
    }
    fCurrentAutoUpdateRow = next;
    fMinimumIntervalUpdate = int32_t(fAutoUpdateRows[size_t(next)].fInterval);
    fHistoryDuration = fAutoUpdateRows[size_t(next)].fMaximumSpan;
}

// ---------------------------------------------------------------- names

void VValueController::_SetName(const VString& inName)
{
    // An empty name is ignored and the old one stays.
    if (inName.IsEmpty())
        return;
    fName = inName;
    // The cached variable names contain the old name, so they are emptied and built again when
    // next asked for.
    fVariableName.Clear();
    fTimeVariableName.Clear();
    fDateVariableName.Clear();
    if (fNeedsDirtyVariable)
        fDirtyVariableName = ComputeDirtyVariableName(fName);
}

void VValueController::SetNeedsIsDirty8ZVariable(bool inNeeds)
{
    fNeedsDirtyVariable = inNeeds;
    if (inNeeds)
        fDirtyVariableName = ComputeDirtyVariableName(fName);
}

// Derives a name from a variable's own: one leading underscore goes, a marker becomes _X_, and _U
// is added. "_A_C_B" gives "A_X_B_U", "MachineType_L" gives "MachineType_X_L_U", and "Name" gives
// "Name_U".
VString VValueController::ComputeDirtyVariableName(const VString& inName)
{
    std::string name = inName.ToStdString();
    if (!name.empty() && name[0] == '_')
        name.erase(0, 1);
    bool replaced = false;
    // Markers are tried in this order, not by their place in the name, and just the first one
    // found is replaced, once.
    for (const char* marker : {"_C_", "_W_", "_R_"}) {
        const size_t at = name.find(marker);
        if (at != std::string::npos) {
            name.replace(at, 3, "_X_");
            replaced = true;
            break;
        }
    }
    // Without a marker the first underscore is widened to _X_, unless the name already contains
    // _X_.
    if (!replaced && name.find("_X_") == std::string::npos) {
        const size_t at = name.find('_');
        if (at != std::string::npos)
            name.replace(at, 1, "_X_");
    }
    name += "_U";
    return VString(name.c_str());
}

// Built on first use and cached: the row's variable name, an underscore and the value's name.
// Without a row it is the bare name, which is why joining a row must empty the cache.
const VString& VValueController::GetVariableName() const
{
    if (fVariableName.IsEmpty()) {
        if (fParentObject != nullptr) {
            fVariableName = fParentObject->GetVariableName();
            fVariableName += "_";
        }
        fVariableName += fName;
    }
    return fVariableName;
}

const VString& VValueController::GetTimeVariableName() const
{
    if (fTimeVariableName.IsEmpty()) {
        fTimeVariableName = GetVariableName();
        fTimeVariableName += "_H";
    }
    return fTimeVariableName;
}

const VString& VValueController::GetDateVariableName() const
{
    if (fDateVariableName.IsEmpty()) {
        fDateVariableName = GetVariableName();
        fDateVariableName += "_D";
    }
    return fDateVariableName;
}

void VValueController::SetParentObjectController(VObjectController* inParent)
{
    // The parent is not retained.
    fParentObject = inParent;
    fVariableName.Clear();
    fTimeVariableName.Clear();
    fDateVariableName.Clear();
}

// ---------------------------------------------------------------- main brother

void VValueController::_ReleaseBrother()
{
    // A controller may be its own main brother. That link is not counted, since a reference to
    // itself would keep it alive for ever, so it is not released either.
    if (fMainBrother != nullptr && fMainBrother != this)
        fMainBrother->Release();
    fMainBrother = nullptr;
}

void VValueController::SetMainBrother(VValueController* inBrother)
{
    if (inBrother == fMainBrother)
        return;
    _ReleaseBrother();
    if (inBrother != nullptr && inBrother != this)
        inBrother->Retain();
    fMainBrother = inBrother;
    // The ID always follows the pointer, so clearing the brother clears the ID too.
    fMainBrotherID = inBrother != nullptr ? inBrother->GetID() : 0;
    fMainBrotherChanged = true;
}

// Resolves the ID through the row. Without a row the ID is just stored, for
// CheckAndUpdateMainBrotherWithID to resolve later.
void VValueController::SetMainBrotherForID(int32_t inID)
{
    if (inID == fMainBrotherID)
        return;
    // Stored before the lookup, so an ID whose controller is not there yet is remembered.
    fMainBrotherID = inID;
    if (inID == 0) {
        SetMainBrother(nullptr);
    } else if (fParentObject != nullptr) {
        VValueController* found = fParentObject->RetainValueControllerWithID(inID);
        // A failed lookup drops a brother that was set (and its ID); with no
        // brother set the ID stays for a later resolution.
        if (found != nullptr || fMainBrother != nullptr)
            SetMainBrother(found);
        // SetMainBrother took its own reference, so the one from the lookup is given back.
        if (found != nullptr)
            found->Release();
    }
    fMainBrotherChanged = true;
}

// Brings the pointer in line with the ID: a missing or different brother is looked up again, and
// an ID of 0 drops the brother.
void VValueController::CheckAndUpdateMainBrotherWithID()
{
    if (fMainBrotherID != 0) {
        if (fMainBrother == nullptr || fMainBrother->GetID() != fMainBrotherID) {
            const int32_t id = fMainBrotherID;
            // Cleared first because SetMainBrotherForID returns at once when the ID is unchanged,
            // and the lookup would not happen.
            fMainBrotherID = 0;
            SetMainBrotherForID(id);
        }
        return;
    }
    if (fMainBrother != nullptr)
        SetMainBrother(nullptr);
}

void VValueController::ReleaseRefToMainBrother()
{
    // Worked out before the link is cleared, as afterwards there would be nothing to tell whether
    // one existed.
    fMainBrotherChanged = fMainBrother != nullptr || fMainBrotherID != 0;
    _ReleaseBrother();
    fMainBrotherID = 0;
}

// True for a value whose row is its own main brother, in an array that merges siblings. Other rows
// show their own figures.
bool VValueController::MustReturnMergedValues() const
{
    if (fParentObject == nullptr || fParentObject->GetMainBrother() != fParentObject)
        return false;
    const VObjectsArrayController* array = fParentObject->GetParentArrayController();
    return array != nullptr && array->GetMergeSiblings();
}

// ---------------------------------------------------------------- streams

VError VValueController::WriteToStream(VStream* ioStream, int32_t) const
{
    if (ioStream == nullptr)
        return monitor_detail::kWriteNoStream;
    // The two IDs go as numbers, since pointers mean nothing to the reader; the brother is found
    // again by ID.
    ioStream->PutValue(fName);
    ioStream->PutLong(fID);
    ioStream->PutLong(fMainBrotherID);
    ioStream->PutLong(fMinimumIntervalUpdate);
    ioStream->PutByte(fNeedsDirtyVariable ? 1 : 0);
    // Since 0 asks for the complete history, which a full record needs.
    if (WriteHistoryToStream(ioStream, 0) != VE_OK)
        return ioStream->GetLastError();
    if (WriteValueToStream(ioStream) != VE_OK)
        return ioStream->GetLastError();
    return ioStream->GetLastError();
}

VError VValueController::ReadFromStream(VStream* ioStream, int32_t)
{
    if (ioStream == nullptr)
        return monitor_detail::kReadNoStream;
    VString name;
    if (name.ReadFromStream(ioStream) != VE_OK)
        return ioStream->SetError(VE_STREAM_BAD_DATA);
    fID = ioStream->GetLong();
    const int32_t brotherID = ioStream->GetLong();
    fMinimumIntervalUpdate = ioStream->GetLong();
    const uint8_t dirty = ioStream->GetByte();
    if (ioStream->GetLastError() != VE_OK)
        return ioStream->GetLastError();
    if (fParentObject != nullptr) {
        SetMainBrotherForID(brotherID);
    } else if (brotherID != fMainBrotherID) {
        // Read before it joins its row: the ID waits there, and
        // CheckAndUpdateMainBrotherWithID resolves it once the row holds
        // the controller (else a snapshot would lose every value's link).
        _ReleaseBrother();
        fMainBrotherID = brotherID;
        fMainBrotherChanged = true;
    }
    // Set before _SetName, which computes the dirty variable's name only when this flag is on.
    fNeedsDirtyVariable = dirty > 0;
    _SetName(name);
    if (ReadHistoryFromStream(ioStream) != VE_OK)
        return ioStream->GetLastError();
    // A value that fails without leaving an error on the stream is turned into bad data, so the
    // caller does not take the record as read.
    if (ReadValueFromStream(ioStream) != VE_OK)
        return ioStream->GetLastError() != VE_OK ? ioStream->GetLastError() : ioStream->SetError(VE_STREAM_BAD_DATA);
    return ioStream->GetLastError();
}

// An inactive history takes a single byte. An active one sends its duration, its points, a flag,
// and the merged points if there are some.
VError VValueController::WriteHistoryToStream(VStream* ioStream, uint32_t inSince) const
{
    if (ioStream == nullptr)
        return monitor_detail::kWriteNoStream;
    ioStream->PutByte(fHistoryActive ? 1 : 0);
    if (!fHistoryActive)
        return ioStream->GetLastError();
    ioStream->PutLong(int32_t(fHistoryDuration));
    if (WritePoints(ioStream, fHistory, inSince) != VE_OK)
        return ioStream->GetLastError();
    ioStream->PutByte(fMergedHistory.empty() ? 0 : 1);
    if (!fMergedHistory.empty())
        return WritePoints(ioStream, fMergedHistory, inSince);
    return ioStream->GetLastError();
}

VError VValueController::ReadHistoryFromStream(VStream* ioStream)
{
    if (ioStream == nullptr)
        return monitor_detail::kReadNoStream;
    const uint8_t active = ioStream->GetByte();
    if (ioStream->GetLastError() != VE_OK)
        return ioStream->GetLastError();
    fHistoryActive = active == 1;
    // Points already held stay in memory when the writer's history is inactive.
    if (!fHistoryActive)
        return VE_OK;
    fHistoryDuration = uint32_t(ioStream->GetLong());
    if (ReadPoints(ioStream, fHistory) != VE_OK)
        return ioStream->GetLastError();
    const uint8_t merged = ioStream->GetByte();
    // Without a merged block the merged points held here are left as they are.
    if (ioStream->GetLastError() != VE_OK || merged != 1)
        return ioStream->GetLastError();
    return ReadPoints(ioStream, fMergedHistory);
}

// ---------------------------------------------------------------- local time

VValueController_LocalTime::VValueController_LocalTime() { _Init(); }

VValueController_LocalTime::VValueController_LocalTime(const VString& inName) : VValueController(inName) { _Init(); }

void VValueController_LocalTime::_Init()
{
    // Gives the value a time before its first update.
    VTime::Now(fTime);
    SetMinimumIntervalUpdate(499);
}

bool VValueController_LocalTime::_UpdateValue(uint32_t)
{
    VTime::Now(fTime);
    // Each sample counts as a change, so the clock is reported whenever its interval has passed.
    return true;
}

// Formats the last sampled time, not the moment of the call, in local time with two digits a part,
// such as 09:05:07.
void VValueController_LocalTime::GetFormattedString(VString& outText) const
{
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", int(fTime.GetLocalHour()), int(fTime.GetLocalMinute()),
                  int(fTime.GetLocalSecond()));
    outText = VString(text);
}

// The millisecond part of the sampled time, not a full time value.
int32_t VValueController_LocalTime::GetLong() const { return fTime.GetMillisecond(); }

VError VValueController_LocalTime::WriteValueToStream(VStream* ioStream) const { return ioStream->PutValue(fTime); }

VError VValueController_LocalTime::ReadValueFromStream(VStream* ioStream) { return fTime.ReadFromStream(ioStream); }

// ---------------------------------------------------------------- helpers

void FunctorForVVC::operator()(VValueController*& ioController) const
{
    if (ioController == nullptr)
        return;
    // Mode 1 gives up the reference and empties the caller's slot, which is passed by reference,
    // so no dangling pointer is left in the container. Mode 0 clears the histories, and other
    // modes do nothing.
    if (fMode == 1) {
        ioController->Release();
        ioController = nullptr;
        return;
    }
    if (fMode == 0)
        ioController->ClearHistory();
}

}   // namespace ovak
