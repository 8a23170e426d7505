// Rows, their version records and their arrays: adding and deleting rows
// by version, the no-intersection query and cleaning, deleted variable
// names, sibling groups and the stream records of rows, arrays, version
// records and sibling links.
#include "design/monitor/detail/VObjectController.h"

#include <algorithm>

#include "design/monitor/V8ZMonitor.h"
#include "design/monitor/detail/VValueController.h"
#include "design/monitor/detail/MonitorStream.h"
#include "platform/core/VStream.h"

namespace ovak {

namespace {

// The least bytes of a record: a type code and an empty name.
constexpr int64_t kLeastRecordBytes = 8;

}   // namespace

// ================================================================ rows

VObjectController::VObjectController(const VString& inName) : fID(V8ZMonitor::GetNewID()), fName(inName) {}

VObjectController::~VObjectController()
{
    if (fParentArray != nullptr) {
        if (fMainBrother == this)
            fParentArray->RemoveSibling(this);
        else if (fMainBrother != nullptr)
            fParentArray->RemoveFromSibling(fMainBrother, this);
    }
    _ReleaseBrother();
    _RemoveAllValues();
}

bool VObjectController::UpdateIfNeeded(uint32_t inTime, std::vector<VValueController*>& ioChanged, int64_t inVersion)
{
    bool any = false;
    for (VValueController* value : fValues) {
        if (!value->UpdateIfNeeded(inTime, inVersion))
            continue;
        value->Retain();
        ioChanged.push_back(value);
        any = true;
    }
    fUpdatedOnce = true;
    return any;
}

void VObjectController::_AddValue(VValueController* inValue)
{
    if (inValue == nullptr || inValue->GetName().IsEmpty())
        return;
    inValue->Retain();
    fValues.push_back(inValue);
    fValueVersions.push_back(inValue->GetLastChangeVersion());
    fValuesByName.emplace(inValue->GetName(), inValue);   // the first of a name wins
    fValuesByID[inValue->GetID()] = inValue;
    inValue->SetParentObjectController(this);
}

void VObjectController::_RemoveAllValues()
{
    std::vector<VValueController*> values;
    values.swap(fValues);
    fValueVersions.clear();
    fValuesByName.clear();
    fValuesByID.clear();
    for (VValueController* value : values) {
        value->SetParentObjectController(nullptr);
        value->Release();
    }
}

VValueController* VObjectController::RetainValueControllerWithID(int32_t inID) const
{
    const auto found = fValuesByID.find(inID);
    return found == fValuesByID.end() ? nullptr : RetainRefCountable(found->second);
}

VValueController* VObjectController::RetainValueControllerWithType(int32_t inType) const
{
    for (VValueController* value : fValues)
        if (value->GetControllerType() == inType)
            return RetainRefCountable(value);
    return nullptr;
}

VValueController* VObjectController::GetValueControllerWithName(const VString& inName) const
{
    const auto found = fValuesByName.find(inName);
    return found == fValuesByName.end() ? nullptr : found->second;
}

void VObjectController::GetAllValueControllers(std::vector<VValueController*>& outValues, bool inRetain) const
{
    for (VValueController* value : fValues) {
        if (inRetain)
            value->Retain();
        outValues.push_back(value);
    }
}

void VObjectController::ForceNextUpdate(bool inAlsoReportChange)
{
    for (VValueController* value : fValues)
        value->ForceNextUpdate(inAlsoReportChange);
}

void VObjectController::GetUpdatedValueControllerIDsSince(int64_t inVersion, std::vector<int32_t>& ioIDs,
                                                          bool* outAny) const
{
    bool any = false;
    for (const VValueController* value : fValues) {
        if (value->GetLastChangeVersion() > inVersion) {
            ioIDs.push_back(value->GetID());
            any = true;
        }
    }
    if (outAny != nullptr)
        *outAny = any;
}

void VObjectController::SetObjectNeedsToBeDeleted(bool inNeeds)
{
    fNeedsToBeDeleted = inNeeds;
    if (fParentArray == nullptr)
        return;
    if (inNeeds)
        fParentArray->AddObjectToDeletionList(this);
    else
        fParentArray->RemoveObjectFromDeletionList(this);
}

void VObjectController::SetParentArrayController(VObjectsArrayController* inArray)
{
    fParentArray = inArray;
    fVariableNameStale = true;
}

const VString& VObjectController::GetVariableName() const
{
    if (fVariableNameStale) {
        fVariableName.Clear();
        if (fParentArray != nullptr) {
            fVariableName = fParentArray->GetName();
            fVariableName += "_";
        }
        fVariableName += fName;
        fIDVariableName = fVariableName;
        fIDVariableName += "_ID";
        fVariableNameStale = false;
    }
    return fVariableName;
}

const VString& VObjectController::GetIDVariableName() const
{
    (void)GetVariableName();   // computes both
    return fIDVariableName;
}

void VObjectController::GetValueVariableNames(std::vector<VString>& outNames) const
{
    outNames.push_back(GetIDVariableName());
    for (const VValueController* value : fValues) {
        if (value->GetValueType() == kValueType_DateAndTime) {
            outNames.push_back(value->GetDateVariableName());
            outNames.push_back(value->GetTimeVariableName());
        } else {
            outNames.push_back(value->GetVariableName());
        }
    }
}

// ---------------------------------------------------------------- siblings

void VObjectController::_ReleaseBrother()
{
    if (fMainBrother != nullptr && fMainBrother != this)
        fMainBrother->Release();
    fMainBrother = nullptr;
}

void VObjectController::SetMainBrother(VObjectController* inMain, bool inLeaveGroupsAlone)
{
    if (inMain == fMainBrother)
        return;
    if (fMainBrother != nullptr && fMainBrother != this && !inLeaveGroupsAlone && fParentArray != nullptr)
        fParentArray->RemoveFromSibling(fMainBrother, this);
    _ReleaseBrother();
    if (inMain != nullptr && inMain != this)
        inMain->Retain();
    fMainBrother = inMain;
    fMainBrotherID = inMain != nullptr ? inMain->GetID() : 0;
    if (!inLeaveGroupsAlone && inMain != nullptr && fParentArray != nullptr)
        fParentArray->AddToSibling(inMain, inMain == this ? nullptr : this);
    fReadValuesInMainBrother = fParentArray != nullptr && fParentArray->GetMergeSiblings();
    fMainBrotherChanged = true;
}

void VObjectController::SetMainBrotherForID(int32_t inID)
{
    if (inID == fMainBrotherID)
        return;
    fMainBrotherID = inID;
    if (inID == 0) {
        SetMainBrother(nullptr, false);
    } else if (fParentArray != nullptr) {
        VObjectController* found = fParentArray->RetainObjectWithID(inID);
        if (found != nullptr || fMainBrother != nullptr)
            SetMainBrother(found, false);
        if (found != nullptr)
            found->Release();
    }
    fMainBrotherChanged = true;
}

void VObjectController::CheckAndUpdateMainBrotherWithID()
{
    if (fMainBrotherID != 0) {
        if (fMainBrother == nullptr || fMainBrother->GetID() != fMainBrotherID) {
            const int32_t id = fMainBrotherID;
            fMainBrotherID = 0;
            SetMainBrotherForID(id);
        }
        return;
    }
    if (fMainBrother != nullptr) {
        _WillDropMainBrotherWithoutID();
        SetMainBrother(nullptr, false);
    }
}

void VObjectController::SetReadValuesInMainBrother(bool inRead)
{
    if (inRead == fReadValuesInMainBrother)
        return;
    FunctorForVVC clear(0);
    for (VValueController* value : fValues)
        clear(value);
    fReadValuesInMainBrother = inRead;
}

bool VObjectController::ShouldBeAlwaysHidden() const
{
    return fMainBrother != nullptr && fMainBrother != this && fReadValuesInMainBrother;
}

void VObjectController::UpdateVVCSiblingsWithIDs(bool inForce)
{
    for (VValueController* value : fValues)
        if (inForce || value->GetMainBrotherChanged())
            value->CheckAndUpdateMainBrotherWithID();
}

// ---------------------------------------------------------------- row record

VError VObjectController::WriteToStream(VStream* ioStream, int32_t inParam) const
{
    if (ioStream == nullptr)
        return monitor_detail::kWriteNoStream;
    ioStream->PutValue(fName);
    ioStream->PutLong(fID);
    ioStream->PutLong(fMainBrotherID);
    ioStream->PutByte(fNeedsToBeDeleted ? 1 : 0);
    ioStream->PutLong(int32_t(fValues.size()));
    for (const VValueController* value : fValues) {
        if (ioStream->GetLastError() != VE_OK)
            break;
        ioStream->PutLong(value->GetControllerType());
        if (value->WriteToStream(ioStream, inParam) != VE_OK)
            break;
    }
    return ioStream->GetLastError();
}

VError VObjectController::ReadFromStream(VStream* ioStream, int32_t inParam)
{
    if (ioStream == nullptr)
        return monitor_detail::kReadNoStream;
    VString name;
    if (name.ReadFromStream(ioStream) != VE_OK)
        return ioStream->SetError(VE_STREAM_BAD_DATA);
    const int32_t id = ioStream->GetLong();
    const int32_t brotherID = ioStream->GetLong();
    const uint8_t deleted = ioStream->GetByte();
    const int32_t count = ioStream->GetLong();
    if (ioStream->GetLastError() != VE_OK)
        return ioStream->GetLastError();
    if (!monitor_detail::Fits(ioStream, count, kLeastRecordBytes))
        return ioStream->SetError(VE_STREAM_BAD_DATA);
    if (!name.IsEmpty())
        fName = name;
    fID = id;
    SetMainBrotherForID(brotherID);
    fNeedsToBeDeleted = deleted != 0;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t type = ioStream->GetLong();
        if (ioStream->GetLastError() != VE_OK)
            return ioStream->GetLastError();
        // Records carry no length: an unknown type cannot be skipped.
        VValueController* value = VValueController::Factory(type);
        if (value == nullptr)
            return ioStream->SetError(VE_STREAM_BAD_DATA);
        const VError err = value->ReadFromStream(ioStream, inParam);
        if (err == VE_OK) {
            _AddValue(value);
            value->CheckAndUpdateMainBrotherWithID();
        }
        value->Release();
        if (err != VE_OK)
            return ioStream->GetLastError() != VE_OK ? ioStream->GetLastError() : ioStream->SetError(err);
    }
    return ioStream->GetLastError();
}

// ================================================================ version records

void VVersionToIDMultimap::clear()
{
    if (!fEntries.empty())
        fChanged = true;
    fEntries.clear();
}

void VVersionToIDMultimap::Insert(int64_t inVersion, int32_t inID)
{
    fEntries.emplace(inVersion, inID);   // after the equal versions already there
    fChanged = true;
}

void VVersionToIDMultimap::GetIDsSinceVersion(int64_t inVersion, std::map<int32_t, int64_t>& ioIDs) const
{
    for (auto it = fEntries.rbegin(); it != fEntries.rend() && it->first > inVersion; ++it)
        ioIDs.emplace(it->second, it->first);   // an ID keeps its newest version
}

bool VVersionToIDMultimap::EraseValue(int32_t inID, bool inFirstOnly)
{
    bool erased = false;
    for (auto it = fEntries.begin(); it != fEntries.end();) {
        if (it->second != inID) {
            ++it;
            continue;
        }
        it = fEntries.erase(it);
        erased = true;
        if (inFirstOnly)
            break;
    }
    if (erased)
        fChanged = true;
    return erased;
}

void VVersionToIDMultimap::RemoveMatchingValues(int64_t inVersion, VVersionToIDMultimap& ioOther,
                                                std::vector<int32_t>& outRemoved, bool inFirstOnly)
{
    for (auto it = fEntries.begin(); it != fEntries.end() && it->first <= inVersion;) {
        if (!ioOther.EraseValue(it->second, inFirstOnly)) {
            ++it;
            continue;
        }
        outRemoved.push_back(it->second);
        it = fEntries.erase(it);
        fChanged = true;
    }
}

VError VVersionToIDMultimap::WriteToStream(VStream* ioStream, int32_t) const
{
    if (ioStream == nullptr)
        return monitor_detail::kWriteNoStream;
    ioStream->PutLong(int32_t(fEntries.size()));
    for (const auto& [version, id] : fEntries) {
        ioStream->PutLong8(version);
        ioStream->PutLong(id);
    }
    return ioStream->GetLastError();
}

VError VVersionToIDMultimap::ReadFromStream(VStream* ioStream, int32_t)
{
    if (ioStream == nullptr)
        return monitor_detail::kReadNoStream;
    const int32_t count = ioStream->GetLong();
    if (ioStream->GetLastError() != VE_OK)
        return ioStream->GetLastError();
    if (!monitor_detail::Fits(ioStream, count, 12))
        return ioStream->SetError(VE_STREAM_BAD_DATA);
    std::multimap<int64_t, int32_t> entries;
    for (int32_t i = 0; i < count; ++i) {
        const int64_t version = ioStream->GetLong8();
        const int32_t id = ioStream->GetLong();
        entries.emplace(version, id);
    }
    if (ioStream->GetLastError() != VE_OK)
        return ioStream->GetLastError();
    fEntries.swap(entries);
    fChanged = true;
    return VE_OK;
}

// ================================================================ arrays

VObjectsArrayController::VObjectsArrayController() : fID(V8ZMonitor::GetNewID()) {}

VObjectsArrayController::~VObjectsArrayController() { _DeleteAllObjects(); }

bool VObjectsArrayController::UpdateIfNeeded(uint32_t inTime, std::vector<VValueController*>& ioChanged,
                                             int64_t inVersion)
{
    StLocker lock(&fLock);
    bool any = _CleanUnneededObjects(inVersion);
    // A row's update may flag rows (its own or others): walk a copy.
    const std::vector<VObjectController*> rows = fRows;
    for (VObjectController* row : rows) {
        row->Retain();
        if (row->UpdateIfNeeded(inTime, ioChanged, inVersion))
            any = true;
        row->Release();
    }
    if (_CleanUnneededObjects(inVersion))
        any = true;
    return any;
}

void VObjectsArrayController::AddObject(VObjectController* inRow, int64_t inVersion)
{
    if (inVersion == 0 || inRow == nullptr)
        return;
    StLocker lock(&fLock);
    inRow->Retain();
    inRow->SetParentArrayController(this);
    fRowsByID.emplace(inRow->GetID(), inRow);   // an entry of the same ID is kept
    if (inVersion > 0)
        fAddedRows.Insert(inVersion, inRow->GetID());
    fRows.push_back(inRow);
}

void VObjectsArrayController::DeleteObjectWithID(int32_t inID, int64_t inVersion)
{
    if (inVersion <= 0)
        return;
    StLocker lock(&fLock);
    const auto it = std::find_if(fRows.begin(), fRows.end(),
                                 [inID](const VObjectController* inRow) { return inRow->GetID() == inID; });
    if (it == fRows.end())
        return;
    VObjectController* row = *it;
    fRows.erase(it);
    if (const auto byID = fRowsByID.find(inID); byID != fRowsByID.end() && byID->second == row)
        fRowsByID.erase(byID);
    RemoveObjectFromDeletionList(row);
    fDeletedRows.Insert(inVersion, inID);
    if (fDeletedVariableNames.find(inID) == fDeletedVariableNames.end()) {
        std::vector<VString> names;
        row->GetValueVariableNames(names);
        fDeletedVariableNames.emplace(inID, std::move(names));
    }
    WillReleaseObjectController(row);
    row->Release();
}

void VObjectsArrayController::_DeleteAllObjects()
{
    std::vector<VObjectController*> rows;
    {
        StLocker lock(&fLock);
        rows.swap(fRows);
        fRowsByID.clear();
        fDeletedVariableNames.clear();
        fDeletedRows.clear();
        fAddedRows.clear();
        fDeletionList.clear();
        fSiblingGroups.clear();
    }
    // The rows leave their groups as they go: the groups are gone already,
    // so they must not reach back into this array.
    for (VObjectController* row : rows)
        row->SetParentArrayController(nullptr);
    for (VObjectController* row : rows)
        row->Release();
}

bool VObjectsArrayController::_CleanUnneededObjects(int64_t inVersion)
{
    StLocker lock(&fLock);
    if (fDeletionList.empty())
        return false;
    std::vector<int32_t> ids;
    for (const VObjectController* row : fDeletionList)
        ids.push_back(row->GetID());
    fDeletionList.clear();
    for (int32_t id : ids)
        DeleteObjectWithID(id, inVersion);
    return true;
}

void VObjectsArrayController::CleanupAddedAndDeletedObjects(int64_t inVersion)
{
    StLocker lock(&fLock);
    if (!fAddedRows.IsChanged() && !fDeletedRows.IsChanged())
        return;
    std::vector<int32_t> removed;
    fDeletedRows.RemoveMatchingValues(inVersion, fAddedRows, removed, true);
    for (int32_t id : removed)
        fDeletedVariableNames.erase(id);
    fAddedRows.SetChanged(false);
    fDeletedRows.SetChanged(false);
}

void VObjectsArrayController::GetAddedAndDeletedObjectsWithNoIntersectionSince(
    int64_t inVersion, std::map<int32_t, int64_t>& outAdded, std::map<int32_t, int64_t>& outDeleted) const
{
    {
        StLocker lock(&fLock);
        fAddedRows.GetIDsSinceVersion(inVersion, outAdded);
        fDeletedRows.GetIDsSinceVersion(inVersion, outDeleted);
    }
    if (outAdded.empty() || outDeleted.empty())
        return;
    for (auto it = outAdded.begin(); it != outAdded.end();) {
        if (outDeleted.erase(it->first) != 0)
            it = outAdded.erase(it);
        else
            ++it;
    }
}

void VObjectsArrayController::GetUpdatedValueControllerIDsSince(int64_t inVersion, std::vector<int32_t>& ioValueIDs,
                                                                std::vector<int32_t>& ioRowIDs) const
{
    StLocker lock(&fLock);
    for (const VObjectController* row : fRows) {
        bool any = false;
        row->GetUpdatedValueControllerIDsSince(inVersion, ioValueIDs, &any);
        if (any)
            ioRowIDs.push_back(row->GetID());
    }
}

void VObjectsArrayController::RetainUpdatedValuesSince(int64_t inVersion,
                                                       std::vector<VValueController*>& ioValues) const
{
    StLocker lock(&fLock);
    constexpr size_t kAhead = 8;   // rows fetched ahead of their turn
    for (size_t at = 0; at < fRows.size(); ++at) {
        // The rows lie apart in memory: the next ones are fetched while this
        // one is read.
        if (at + kAhead < fRows.size())
            __builtin_prefetch(fRows[at + kAhead]);
        VObjectController* row = fRows[at];
        if (row->GetLastValueChangeVersion() <= inVersion)
            continue;   // none of its values changed
        // The row's own record of its values' versions: the unchanged values
        // are not read.
        const std::vector<VValueController*>& values = row->GetValues();
        const std::vector<int64_t>& versions = row->GetValueChangeVersions();
        for (size_t i = 0; i < values.size(); ++i) {
            if (versions[i] <= inVersion)
                continue;
            VValueController* value = values[i];
            value->Retain();
            row->Retain();   // the row of each value, as the callers release both
            ioValues.push_back(value);
        }
    }
}

VObjectController* VObjectsArrayController::GetObjectWithID(int32_t inID) const
{
    StLocker lock(&fLock);
    const auto found = fRowsByID.find(inID);
    return found == fRowsByID.end() ? nullptr : found->second;
}

VObjectController* VObjectsArrayController::RetainObjectWithID(int32_t inID) const
{
    StLocker lock(&fLock);
    return RetainRefCountable(GetObjectWithID(inID));
}

VValueController* VObjectsArrayController::RetainValueControllerWithID(int32_t inID) const
{
    StLocker lock(&fLock);
    for (const VObjectController* row : fRows)
        if (VValueController* value = row->RetainValueControllerWithID(inID))
            return value;
    return nullptr;
}

VValueController* VObjectsArrayController::RetainValueControllerWithType(int32_t inType) const
{
    StLocker lock(&fLock);
    for (const VObjectController* row : fRows)
        if (VValueController* value = row->RetainValueControllerWithType(inType))
            return value;
    return nullptr;
}

std::vector<VString> VObjectsArrayController::GetDeletedVariableNamesWithID(int32_t inID) const
{
    StLocker lock(&fLock);
    const auto found = fDeletedVariableNames.find(inID);
    return found == fDeletedVariableNames.end() ? std::vector<VString>() : found->second;
}

void VObjectsArrayController::AddObjectToDeletionList(VObjectController* inRow)
{
    StLocker lock(&fLock);
    if (inRow != nullptr && std::find(fDeletionList.begin(), fDeletionList.end(), inRow) == fDeletionList.end())
        fDeletionList.push_back(inRow);
}

void VObjectsArrayController::RemoveObjectFromDeletionList(VObjectController* inRow)
{
    StLocker lock(&fLock);
    fDeletionList.erase(std::remove(fDeletionList.begin(), fDeletionList.end(), inRow), fDeletionList.end());
}

void VObjectsArrayController::AddToSibling(VObjectController* inMain, VObjectController* inSibling)
{
    StLocker lock(&fLock);
    std::vector<VObjectController*>& group = fSiblingGroups[inMain];
    if (inSibling != nullptr && std::find(group.begin(), group.end(), inSibling) == group.end())
        group.push_back(inSibling);
}

void VObjectsArrayController::RemoveFromSibling(VObjectController* inMain, VObjectController* inSibling)
{
    StLocker lock(&fLock);
    const auto found = fSiblingGroups.find(inMain);
    if (found == fSiblingGroups.end())
        return;
    std::vector<VObjectController*>& group = found->second;
    group.erase(std::remove(group.begin(), group.end(), inSibling), group.end());
    if (group.empty() || (group.size() == 1 && group[0] == inMain))
        RemoveSibling(inMain);
}

void VObjectsArrayController::RemoveSibling(VObjectController* inMain)
{
    StLocker lock(&fLock);
    const auto found = fSiblingGroups.find(inMain);
    if (found == fSiblingGroups.end())
        return;
    const std::vector<VObjectController*> group = std::move(found->second);
    fSiblingGroups.erase(found);
    for (VObjectController* sibling : group)
        sibling->SetMainBrother(nullptr, true);
}

std::vector<VObjectController*> VObjectsArrayController::GetSiblings(VObjectController* inMain) const
{
    StLocker lock(&fLock);
    const auto found = fSiblingGroups.find(inMain);
    return found == fSiblingGroups.end() ? std::vector<VObjectController*>() : found->second;
}

bool VObjectsArrayController::HasSiblingGroup(VObjectController* inMain) const
{
    StLocker lock(&fLock);
    return fSiblingGroups.find(inMain) != fSiblingGroups.end();
}

void VObjectsArrayController::UpdateVOCSiblingsWithIDs(bool inForce)
{
    StLocker lock(&fLock);
    const std::vector<VObjectController*> rows = fRows;
    for (VObjectController* row : rows) {
        if (!inForce && !row->GetMainBrotherChanged())
            continue;
        row->CheckAndUpdateMainBrotherWithID();
        row->SetMainBrotherChanged(false);
    }
}

void VObjectsArrayController::UpdateVVCSiblingsWithIDs(bool)
{
    StLocker lock(&fLock);
    for (VObjectController* row : fRows)
        row->UpdateVVCSiblingsWithIDs(false);
}

int32_t VObjectsArrayController::GetCoutOfVVCs() const
{
    StLocker lock(&fLock);
    return fRows.empty() ? 0 : int32_t(fRows.size()) * fRows.front()->GetCountOfVVCsInOneRow();
}

void VObjectsArrayController::GetRetainedVVCList(std::vector<VValueController*>& outList) const
{
    StLocker lock(&fLock);
    outList.clear();
    for (const VObjectController* row : fRows)
        row->GetAllValueControllers(outList, true);
}

std::vector<VObjectController*> VObjectsArrayController::GetObjects() const
{
    StLocker lock(&fLock);
    return fRows;
}

size_t VObjectsArrayController::GetObjectCount() const
{
    StLocker lock(&fLock);
    return fRows.size();
}

void VObjectsArrayController::SetName(const VString& inName)
{
    if (!inName.IsEmpty())
        fName = inName;
}

void VObjectsArrayController::SetGlobalUpdateVariableName(const VString& inName)
{
    if (!inName.IsEmpty())
        fGlobalUpdateVariableName = inName;
}

VString VObjectsArrayController::GetGlobalUpdateVariableName() const { return fGlobalUpdateVariableName; }

void VObjectsArrayController::SetSortIsNeededVariableName(const VString& inName)
{
    if (!inName.IsEmpty())
        fSortIsNeededVariableName = inName;
}

VString VObjectsArrayController::GetSortIsNeededVariableName() const { return fSortIsNeededVariableName; }

// ---------------------------------------------------------------- array record

VError VObjectsArrayController::WriteToStream(VStream* ioStream, int32_t inParam) const
{
    if (ioStream == nullptr)
        return monitor_detail::kWriteNoStream;
    StLocker lock(&fLock);
    ioStream->PutValue(fName);
    ioStream->PutValue(fGlobalUpdateVariableName);
    ioStream->PutLong(fID);
    if (fDeletedRows.WriteToStream(ioStream) != VE_OK || fAddedRows.WriteToStream(ioStream) != VE_OK)
        return ioStream->GetLastError();
    ioStream->PutLong(int32_t(fRows.size()));
    for (const VObjectController* row : fRows) {
        if (ioStream->GetLastError() != VE_OK)
            break;
        ioStream->PutLong(row->GetControllerType());
        if (row->WriteToStream(ioStream, inParam) != VE_OK)
            break;
    }
    return ioStream->GetLastError();
}

VError VObjectsArrayController::ReadFromStream(VStream* ioStream, int32_t inParam)
{
    if (ioStream == nullptr)
        return monitor_detail::kReadNoStream;
    StLocker lock(&fLock);
    VString name, globalName;
    if (name.ReadFromStream(ioStream) != VE_OK || globalName.ReadFromStream(ioStream) != VE_OK)
        return ioStream->SetError(VE_STREAM_BAD_DATA);
    const int32_t id = ioStream->GetLong();
    if (ioStream->GetLastError() != VE_OK)
        return ioStream->GetLastError();
    SetName(name);
    SetGlobalUpdateVariableName(globalName);
    fID = id;
    if (fDeletedRows.ReadFromStream(ioStream) != VE_OK || fAddedRows.ReadFromStream(ioStream) != VE_OK)
        return ioStream->GetLastError();
    const int32_t count = ioStream->GetLong();
    if (ioStream->GetLastError() != VE_OK)
        return ioStream->GetLastError();
    if (!monitor_detail::Fits(ioStream, count, kLeastRecordBytes))
        return ioStream->SetError(VE_STREAM_BAD_DATA);
    for (int32_t i = 0; i < count; ++i) {
        const int32_t type = ioStream->GetLong();
        if (ioStream->GetLastError() != VE_OK)
            return ioStream->GetLastError();
        VObjectController* row = VObjectController::Factory(type);
        if (row == nullptr)
            return ioStream->SetError(VE_STREAM_BAD_DATA);
        const VError err = row->ReadFromStream(ioStream, inParam);
        if (err == VE_OK) {
            AddObject(row, -1);
            row->CheckAndUpdateMainBrotherWithID();
        }
        row->Release();
        if (err != VE_OK)
            return ioStream->GetLastError() != VE_OK ? ioStream->GetLastError() : ioStream->SetError(err);
    }
    return ioStream->GetLastError();
}

VError VObjectsArrayController::WriteModifiedSiblingsToStream(VStream* ioStream, int64_t) const
{
    if (ioStream == nullptr)
        return monitor_detail::kWriteNoStream;
    StLocker lock(&fLock);
    ioStream->PutLong(int32_t(fRows.size()));
    for (const VObjectController* row : fRows) {
        ioStream->PutLong(row->GetID());
        ioStream->PutLong(row->GetMainBrotherID());
    }
    return ioStream->GetLastError();
}

VError VObjectsArrayController::ReadModifiedSiblingsFromStream(VStream* ioStream)
{
    if (ioStream == nullptr)
        return monitor_detail::kReadNoStream;
    StLocker lock(&fLock);
    const int32_t count = ioStream->GetLong();
    if (ioStream->GetLastError() != VE_OK)
        return ioStream->GetLastError();
    if (!monitor_detail::Fits(ioStream, count, 8))
        return ioStream->SetError(VE_STREAM_BAD_DATA);
    for (int32_t i = 0; i < count; ++i) {
        const int32_t id = ioStream->GetLong();
        const int32_t brotherID = ioStream->GetLong();
        if (ioStream->GetLastError() != VE_OK)
            return ioStream->GetLastError();
        VObjectController* row = GetObjectWithID(id);
        if (row != nullptr)
            row->SetMainBrother(brotherID != 0 ? GetObjectWithID(brotherID) : nullptr, false);
    }
    return VE_OK;
}

}   // namespace ovak
