// Reading the monitor data stream into the data model: a full snapshot of
// the values and arrays, or the rows added and deleted, the values changed
// and the sibling links since the version the client sent. Records carry
// no length: an entry the reader cannot interpret stops it with a stream
// error, and every count is bounded by the bytes that remain.
#include "design/monitor/detail/V8ZServerDataController.h"

#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "design/monitor/detail/VObjectController.h"
#include "design/monitor/detail/VObjectController_Process.h"
#include "design/monitor/detail/VValueController.h"
#include "design/monitor/detail/VValueController_Console.h"
#include "design/monitor/detail/MonitorStream.h"
#include "platform/core/VStream.h"

namespace ovak {

namespace {

// Each tag is one byte in front of a block. The writers and readers below share these values, so a
// changed one breaks exchange with a peer that still uses the old one. kTagList marks three blocks
// (added rows, deleted rows, process links), which are told apart by their place in the stream
// alone.
constexpr uint8_t kTagChangedValues = 2;
constexpr uint8_t kTagDeletedRows = 3;
constexpr uint8_t kTagValues = 4;
constexpr uint8_t kTagList = 5;
constexpr uint8_t kTagArrays = 6;
constexpr uint8_t kTagMainSQLProcess = 7;
// The kind byte follows the version and the time in the header and chooses between _ReadSnapshot
// and _ReadChanges.
constexpr uint8_t kKindSnapshot = 0;
constexpr uint8_t kKindChanges = 1;
// A reply of this version carries nothing.
constexpr int64_t kNothingMore = INT64_MAX;
constexpr VError kNotInited = 65535;
// The least bytes of one entry of each list.
constexpr int64_t kLeastValueEntry = 8;      // code and a record
// An added row that no array holds any more is written as a single 0 byte, so an entry can be that
// short.
constexpr int64_t kLeastAddedEntry = 1;      // its flag byte
// 4 bytes of ID and 8 of version; the entry has no other fields, so this is its exact size.
constexpr int64_t kLeastDeletedEntry = 12;   // ID and version
// A value that can no longer be found is written as the ID 0 alone, without brother, history or
// value.
constexpr int64_t kLeastChangedEntry = 4;    // ID
constexpr int64_t kLeastLinkEntry = 8;       // ID and brother ID

// Sets the error on the stream and returns it in one step, so that the stream and the caller
// report the same failure.
VError Bad(VStream* ioStream) { return ioStream->SetError(VE_STREAM_BAD_DATA); }

// Reads a count that the remaining bytes can hold, entries of at least
// inLeast bytes each; false (stream error set) otherwise.
bool ReadCount(VStream* ioStream, int64_t inLeast, int32_t& outCount)
{
    // The count comes from the stream and drives a loop, so it is checked before use. With 24
    // bytes left and entries of at least 12, a count of 2 passes and 3 is refused. The bound is
    // only a minimum: entries can be longer, so the loops still check the stream's error as they
    // read.
    outCount = ioStream->GetLong();
    if (ioStream->GetLastError() != VE_OK)
        return false;
    if (!monitor_detail::Fits(ioStream, outCount, inLeast)) {
        Bad(ioStream);
        return false;
    }
    return true;
}

// The next byte, or 0 (and the stream's error) when none is left.
uint8_t PeekTag(VStream* ioStream) { return ioStream->GetByte(); }

}   // namespace

// Reads the header, then the snapshot or the changes, then the optional main SQL row. Sibling
// links are resolved after that, and the version is taken over last. The order must match that of
// the Write methods below, as nothing in the stream lets a reader find a block it has lost.
VError V8ZServerDataController::ReadFromStream(VStream* ioStream)
{
    // Held for the whole read, so that other holders of the lock do not see a half-applied reply.
    // The lookups called from _ReadChanges take it again, which works because it is re-entrant.
    StLocker lock(&fLock);
    if (!fInited)
        return kNotInited;
    if (ioStream == nullptr)
        return monitor_detail::kReadNoStream;
    const int64_t version = ioStream->GetLong8();
    if (ioStream->GetLastError() != VE_OK)
        return ioStream->GetLastError();
    // Such a reply ends after its 8 bytes of version: no time or kind is read, and the model keeps
    // the version it has.
    if (version == kNothingMore)
        return VE_OK;
    // The time travels as a signed long and is cast back here. 4000000000 is written as -294967296
    // and becomes 4000000000 again.
    const uint32_t timeOfLastChange = uint32_t(ioStream->GetLong());
    const uint8_t kind = ioStream->GetByte();
    if (ioStream->GetLastError() != VE_OK)
        return ioStream->GetLastError();
    VError err = VE_OK;
    if (kind == kKindSnapshot)
        err = _ReadSnapshot(ioStream);
    else if (kind == kKindChanges)
        err = _ReadChanges(ioStream);
    // Leaving here skips the assignments at the end, so the version of a reply that was only
    // partly read is not taken over.
    if (err != VE_OK)
        return err;

    // The main SQL process.
    if (ioStream->GetRemaining() > 0) {
        // The block is optional. The position is kept so that a byte which is not this tag goes
        // back to the stream for whoever reads next.
        const int64_t mark = ioStream->GetPos();
        if (PeekTag(ioStream) == kTagMainSQLProcess) {
            const int32_t id = ioStream->GetLong();
            if (ioStream->GetLastError() != VE_OK)
                return ioStream->GetLastError();
            // No row of that ID: no main SQL row.
            if (auto* processes = dynamic_cast<VObjectsArrayController_Processes*>(fProcesses)) {
                // The writers send 0 when there is no main SQL row. The lookup must come after the
                // rows were read, since the row may have arrived in this same reply.
                auto* row = dynamic_cast<VObjectController_Process*>(processes->GetObjectWithID(id));
                processes->SetMainSQLVOC(row, true);
            }
        } else if (ioStream->SetPos(mark) != VE_OK) {
            return ioStream->GetLastError();
        }
    }
    // Links are resolved once, after all blocks, because a row or value may name a brother that
    // stands later in the stream.
    if (fSiblingsNeedUpdate) {
        UpdateSiblingsWithIDs(true);
        fSiblingsNeedUpdate = false;
    }
    // Set only once everything above has succeeded.
    fVersion = version;
    fTimeOfLastChange = timeOfLastChange;
    return ioStream->GetLastError();
}

// Writes the reply header as well as the values, so in a snapshot it must come before
// WriteSnapshotArraysToStream, which writes none.
VError V8ZServerDataController::WriteSnapshotValuesToStream(VStream* ioStream) const
{
    StLocker lock(&fLock);
    ioStream->PutLong8(fVersion);
    ioStream->PutLong(int32_t(fTimeOfLastChange));
    ioStream->PutByte(kKindSnapshot);
    ioStream->PutByte(kTagValues);
    ioStream->PutLong(int32_t(fValues.size()));
    for (const VValueController* value : fValues) {
        // The type code goes ahead of the record because the reader needs it to create the right
        // value before it can read the rest.
        ioStream->PutLong(value->GetControllerType());
        if (VError err = value->WriteToStream(ioStream); err != VE_OK)
            return err;
        // A negative version means that no change is recorded. Such a value ends with a single 0
        // byte; the others end with a 1 and 8 bytes of version, 9 bytes in all.
        const int64_t version = GetVersionOfChange(value->GetID());
        ioStream->PutByte(version >= 0 ? 1 : 0);
        if (version >= 0)
            ioStream->PutLong8(version);
    }
    return ioStream->GetLastError();
}

// Writes the second part of a snapshot. All three arrays must exist when it is called.
VError V8ZServerDataController::WriteSnapshotArraysToStream(VStream* ioStream) const
{
    StLocker lock(&fLock);
    ioStream->PutByte(kTagArrays);
    ioStream->PutLong(3);
    // The position in this table is the index written to the stream: 0 users, 1 processes, 2
    // console. _ReadSnapshot has the same table, and the two must keep the same order.
    const VObjectsArrayController* arrays[3] = {fUsers, fProcesses, fConsole};
    for (int32_t i = 0; i < 3; ++i) {
        ioStream->PutLong(i);
        if (VError err = arrays[i]->WriteToStream(ioStream); err != VE_OK)
            return err;
    }
    return ioStream->GetLastError();
}

// Writes what changed since inVersion: added rows, deleted rows, changed values, the process block
// and the main SQL row, in the order in which _ReadChanges and ReadFromStream expect them.
// inVersion selects the rows and values, while inSince is a time and applies to the values'
// histories only.
VError V8ZServerDataController::WriteChangesToStream(int64_t inVersion, uint32_t inSince, VStream* ioStream) const
{
    StLocker lock(&fLock);
    ioStream->PutLong8(fVersion);
    ioStream->PutLong(int32_t(fTimeOfLastChange));
    ioStream->PutByte(kKindChanges);
    std::map<int32_t, int64_t> added, deleted;
    GetAddedAndDeletedObjectsWithNoIntersectionSince(inVersion, added, deleted);
    const VObjectsArrayController* arrays[3] = {fUsers, fProcesses, fConsole};
    ioStream->PutByte(kTagList);   // added rows
    // The count is written before the rows are looked up, so each ID must produce an entry, even
    // if its row turns out to be gone.
    ioStream->PutLong(int32_t(added.size()));
    for (const auto& [id, version] : added) {
        const VObjectsArrayController* owner = nullptr;
        const VObjectController* row = nullptr;
        for (const VObjectsArrayController* array : arrays)
            if (array != nullptr && (row = array->GetObjectWithID(id)) != nullptr) {
                owner = array;
                break;
            }
        if (row == nullptr) {
            // Keeps the number of entries equal to the count already written; the reader skips
            // this entry after its one byte.
            ioStream->PutByte(0);
            continue;
        }
        ioStream->PutByte(1);
        // The reader finds the array by this ID and creates the row from the type, so both must
        // precede the row's own record.
        ioStream->PutLong(owner->GetID());
        ioStream->PutLong(row->GetControllerType());
        ioStream->PutLong8(version);
        if (VError err = row->WriteToStream(ioStream); err != VE_OK)
            return err;
    }
    // Two tags in a row open this block. The first sets it apart from the added rows, which start
    // with kTagList alone.
    ioStream->PutByte(kTagDeletedRows);
    ioStream->PutByte(kTagList);
    ioStream->PutLong(int32_t(deleted.size()));
    for (const auto& [id, version] : deleted) {
        // No array is named: the reader offers the ID to each of its arrays.
        ioStream->PutLong(id);
        ioStream->PutLong8(version);
    }
    std::vector<int32_t> ids;
    GetUpdatedValueControllerIDsSince(inVersion, ids, nullptr);
    // A value changed more than once is listed once.
    std::vector<int32_t> unique;
    // The set only filters, while the vector keeps the order of first appearance: 7, 3, 7 becomes
    // 7, 3.
    std::set<int32_t> seen;
    for (int32_t id : ids)
        if (seen.insert(id).second)
            unique.push_back(id);
    ioStream->PutByte(kTagChangedValues);
    ioStream->PutByte(kTagValues);
    ioStream->PutLong(int32_t(unique.size()));
    for (int32_t id : unique) {
        // The lookup returns a retained value. AdoptRef takes over that reference, so it is
        // released on the continue and on the early error returns too.
        VRefPtr<VValueController> value = AdoptRef(RetainValueControllerWithID(id));
        if (!value) {
            // 0 stands in for a value that is gone and keeps the count right. The reader skips it,
            // so 0 cannot serve as the ID of a real value.
            ioStream->PutLong(0);
            continue;
        }
        // No type code is written, unlike in a snapshot: the reader must already hold the value
        // under this ID.
        ioStream->PutLong(id);
        ioStream->PutLong(value->GetMainBrotherID());
        if (VError err = value->WriteHistoryToStream(ioStream, inSince); err != VE_OK)
            return err;
        if (VError err = value->WriteValueToStream(ioStream); err != VE_OK)
            return err;
        const int64_t version = GetVersionOfChange(id);
        ioStream->PutByte(version >= 0 ? 1 : 0);
        if (version >= 0)
            ioStream->PutLong8(version);
    }
    // The processes: the task manager's stamp, their count, and each row's
    // main brother.
    auto* processes = dynamic_cast<const VObjectsArrayController_Processes*>(fProcesses);
    ioStream->PutByte(kTagList);
    // Without a process array the block is still written, with zeros and an empty list, so the
    // reader meets the same layout either way.
    ioStream->PutLong(processes != nullptr ? int32_t(processes->GetServerLastVTaskManagerStamp()) : 0);
    ioStream->PutLong(processes != nullptr ? processes->GetProcessCount() : 0);
    const std::vector<VObjectController*> rows =
        processes != nullptr ? processes->GetObjects() : std::vector<VObjectController*>();
    ioStream->PutLong(int32_t(rows.size()));
    for (const VObjectController* row : rows) {
        ioStream->PutLong(row->GetID());
        ioStream->PutLong(row->GetMainBrotherID());
    }
    ioStream->PutByte(kTagMainSQLProcess);
    const VObjectController* mainSQL = processes != nullptr ? processes->GetMainSQLVOC() : nullptr;
    ioStream->PutLong(mainSQL != nullptr ? mainSQL->GetID() : 0);
    return ioStream->GetLastError();
}

// Writes the parts in the order in which ReadFromStream takes them: header and values, arrays,
// main SQL row.
VError V8ZServerDataController::WriteSnapshotToStream(VStream* ioStream) const
{
    if (VError err = WriteSnapshotValuesToStream(ioStream); err != VE_OK)
        return err;
    if (VError err = WriteSnapshotArraysToStream(ioStream); err != VE_OK)
        return err;
    StLocker lock(&fLock);
    auto* processes = dynamic_cast<const VObjectsArrayController_Processes*>(fProcesses);
    const VObjectController* mainSQL = processes != nullptr ? processes->GetMainSQLVOC() : nullptr;
    // This block is not read by _ReadSnapshot but by ReadFromStream, which handles it the same way
    // after a snapshot and after changes.
    ioStream->PutByte(kTagMainSQLProcess);
    ioStream->PutLong(mainSQL != nullptr ? mainSQL->GetID() : 0);
    return ioStream->GetLastError();
}

// Expects the caller to hold the lock, as ReadFromStream does. On failure the old model is already
// gone and the new one holds just what was read up to that point.
VError V8ZServerDataController::_ReadSnapshot(VStream* ioStream)
{
    // A snapshot is the whole model: it is read into a fresh controller, so
    // that no value or row of a previous one stays behind.
    (void)DeInit();
    _ReleaseArrays();
    _MakeArrays();
    fInited = true;

    // Marks where to return to if the next tag is not the expected one. It is moved past the
    // values once they are read, so that a missing arrays block does not rewind over them.
    int64_t mark = ioStream->GetPos();
    if (ioStream->GetRemaining() > 0 && ioStream->GetByte() == kTagValues) {
        int32_t count = 0;
        if (!ReadCount(ioStream, kLeastValueEntry, count))
            return ioStream->GetLastError();
        for (int32_t i = 0; i < count; ++i) {
            const int32_t type = ioStream->GetLong();
            if (ioStream->GetLastError() != VE_OK)
                return ioStream->GetLastError();
            VValueController* value = VValueController::Factory(type);
            if (value == nullptr)
                return Bad(ioStream);
            if (value->ReadFromStream(ioStream) != VE_OK) {
                value->Release();
                // The value may report a failure that the stream does not know of. Bad then sets
                // one, so this path does not return VE_OK.
                return ioStream->GetLastError() != VE_OK ? ioStream->GetLastError() : Bad(ioStream);
            }
            const uint8_t hasVersion = ioStream->GetByte();
            // The 8 bytes are there only when the flag is set; reading them regardless would take
            // bytes of the next entry.
            const int64_t changed = hasVersion > 0 ? ioStream->GetLong8() : 0;
            if (ioStream->GetLastError() != VE_OK) {
                // The value has not been handed to the registry yet, so its creation reference is
                // still ours to release.
                value->Release();
                return ioStream->GetLastError();
            }
            // Hands over the creation reference; value is only borrowed from here on. The -1 keeps
            // the call from recording a change, and the version from the stream is recorded below
            // if there is one.
            _AddValueController(value, -1);
            if (hasVersion > 0)
                _RecordChange(value->GetID(), changed);
            // These two members are shortcuts to values in the registry. No reference is taken for
            // them here, so they are valid only while the registry holds the values.
            if (type == 0)
                fLocalTime = value;
            if (type == 1)
                fProgressIndicator = static_cast<VValueController_ProgressIndicator*>(value);
        }
        mark = ioStream->GetPos();
    } else if (ioStream->SetPos(mark) != VE_OK) {
        return ioStream->GetLastError();
    }

    VObjectsArrayController* byIndex[3] = {fUsers, fProcesses, fConsole};
    bool registered[3] = {false, false, false};
    if (ioStream->GetRemaining() > 0 && ioStream->GetByte() == kTagArrays) {
        int32_t count = 0;
        if (!ReadCount(ioStream, kLeastValueEntry, count))
            return ioStream->GetLastError();
        for (int32_t i = 0; i < count; ++i) {
            const int32_t index = ioStream->GetLong();
            if (ioStream->GetLastError() != VE_OK)
                return ioStream->GetLastError();
            // Only the three arrays exist, each read once.
            if (index < 0 || index > 2 || registered[index])
                return Bad(ioStream);
            if (byIndex[index]->ReadFromStream(ioStream) != VE_OK)
                return ioStream->GetLastError() != VE_OK ? ioStream->GetLastError() : Bad(ioStream);
            // The registry takes over the reference it is given, so an extra one is made here. The
            // creation reference stays until the loop at the end releases it for all three arrays
            // alike.
            _AddObjectsArrayController(RetainRefCountable(byIndex[index]));
            registered[index] = true;
        }
    } else if (ioStream->SetPos(mark) != VE_OK) {
        return ioStream->GetLastError();
    }
    // The arrays not in the stream stay empty, registered too, so that
    // changes that follow find all three.
    for (int i = 0; i < 3; ++i)
        if (!registered[i])
            _AddObjectsArrayController(RetainRefCountable(byIndex[i]));
    // The registry holds one reference of each; the creation references go.
    for (VObjectsArrayController* array : byIndex)
        array->Release();
    fArraysRegistered = true;
    // Makes ReadFromStream resolve the sibling links once this snapshot has been read.
    fSiblingsNeedUpdate = true;
    return VE_OK;
}

// Applies the blocks in the order WriteChangesToStream wrote them, on top of the present model and
// under the caller's lock. Rows are added before values are read, so that a changed value of a new
// row can be found by its ID. Changes applied before an error are not undone.
VError V8ZServerDataController::_ReadChanges(VStream* ioStream)
{
    // Each block is optional: a tag that is not the block's own is put back.
    auto tagIs = [ioStream](uint8_t inTag) {
        // On a match the tag is consumed and the stream stands at the block's contents. At the end
        // of the stream the answer is false.
        const int64_t mark = ioStream->GetPos();
        if (ioStream->GetRemaining() > 0 && ioStream->GetByte() == inTag)
            return true;
        (void)ioStream->SetPos(mark);
        return false;
    };

    // Added rows.
    if (tagIs(kTagList)) {
        int32_t count = 0;
        if (!ReadCount(ioStream, kLeastAddedEntry, count))
            return ioStream->GetLastError();
        for (int32_t i = 0; i < count; ++i) {
            const uint8_t present = ioStream->GetByte();
            if (ioStream->GetLastError() != VE_OK)
                return ioStream->GetLastError();
            if (present == 0 || present > 127)   // the byte is signed: 0 or less
                continue;
            const int32_t arrayID = ioStream->GetLong();
            const int32_t type = ioStream->GetLong();
            const int64_t added = ioStream->GetLong8();
            if (ioStream->GetLastError() != VE_OK)
                return ioStream->GetLastError();
            // The lookup returns a retained array, so each path below has to release it, including
            // the one where the row's type is unknown.
            VObjectsArrayController* array = RetainObjectsArrayControllerWithID(arrayID);
            VObjectController* row = array != nullptr ? VObjectController::Factory(type) : nullptr;
            if (row == nullptr) {
                if (array != nullptr)
                    array->Release();
                return Bad(ioStream);
            }
            const VError err = row->ReadFromStream(ioStream);
            if (err == VE_OK)
                array->AddObject(row, added);
            // The creation reference is given up whether or not the row was added.
            row->Release();
            array->Release();
            if (err != VE_OK)
                return ioStream->GetLastError() != VE_OK ? ioStream->GetLastError() : Bad(ioStream);
        }
        if (count > 0)
            fSiblingsNeedUpdate = true;
    }

    // Deleted rows.
    if (tagIs(kTagDeletedRows) && tagIs(kTagList)) {
        int32_t count = 0;
        if (!ReadCount(ioStream, kLeastDeletedEntry, count))
            return ioStream->GetLastError();
        for (int32_t i = 0; i < count; ++i) {
            const int32_t id = ioStream->GetLong();
            const int64_t deleted = ioStream->GetLong8();
            if (ioStream->GetLastError() != VE_OK)
                return ioStream->GetLastError();
            // The entry does not say which array held the row, so each registered one is asked to
            // delete it.
            for (VObjectsArrayController* array : fArrays)
                array->DeleteObjectWithID(id, deleted);
        }
        if (count > 0)
            fSiblingsNeedUpdate = true;
    }

    // Changed values, then the process block.
    if (!tagIs(kTagChangedValues))
        return VE_OK;
    if (tagIs(kTagValues)) {
        int32_t count = 0;
        if (!ReadCount(ioStream, kLeastChangedEntry, count))
            return ioStream->GetLastError();
        for (int32_t i = 0; i < count; ++i) {
            const int32_t id = ioStream->GetLong();
            if (ioStream->GetLastError() != VE_OK)
                return ioStream->GetLastError();
            // The writer's placeholder for a value that is gone; nothing else follows in its
            // entry.
            if (id == 0)
                continue;
            VValueController* value = RetainValueControllerWithID(id);
            if (value == nullptr)
                return Bad(ioStream);   // its record cannot be read past
            const int32_t brotherID = ioStream->GetLong();
            if (ioStream->GetLastError() == VE_OK) {
                // The brother is set before the question whether it changed, since the answer must
                // reflect this reply. Only a change calls for resolving the links again.
                value->SetMainBrotherForID(brotherID);
                if (value->GetMainBrotherChanged())
                    fSiblingsNeedUpdate = true;
            }
            // Each step runs only if the one before succeeded, in the order written: history, then
            // value, then the version flag. After an error the flag counts as 0, so no version is
            // read or recorded.
            VError err = ioStream->GetLastError();
            if (err == VE_OK)
                err = value->ReadHistoryFromStream(ioStream);
            if (err == VE_OK)
                err = value->ReadValueFromStream(ioStream);
            const uint8_t hasVersion = err == VE_OK ? ioStream->GetByte() : 0;
            const int64_t changed = hasVersion > 0 ? ioStream->GetLong8() : 0;
            if (err == VE_OK && ioStream->GetLastError() == VE_OK && hasVersion > 0) {
                _RecordChange(id, changed);   // one record per value, not one per change
                // A refresh finds a row's changed values through the row's
                // own record of their versions.
                if (VObjectController* row = value->GetParentObjectController())
                    row->NoteValueChange(value, changed);
            }
            // The one release for the lookup's reference; it comes before the error test so that
            // failure and success both pass through it.
            value->Release();
            if (err != VE_OK || ioStream->GetLastError() != VE_OK)
                return ioStream->GetLastError() != VE_OK ? ioStream->GetLastError() : Bad(ioStream);
        }
    }
    if (tagIs(kTagList)) {
        // The server's task-manager stamp and process count.
        const uint32_t stamp = uint32_t(ioStream->GetLong());
        const int32_t processes = ioStream->GetLong();
        if (ioStream->GetLastError() != VE_OK)
            return ioStream->GetLastError();
        if (auto* array = dynamic_cast<VObjectsArrayController_Processes*>(fProcesses)) {
            array->SetServerLastVTaskManagerStamp(stamp);
            array->SetProcessCount(processes);
        }
        int32_t count = 0;
        if (!ReadCount(ioStream, kLeastLinkEntry, count))
            return ioStream->GetLastError();
        for (int32_t i = 0; i < count; ++i) {
            // Both IDs are read before the entry is judged, so one that is skipped still uses up
            // its 8 bytes.
            const int32_t id = ioStream->GetLong();
            const int32_t brotherID = ioStream->GetLong();
            if (ioStream->GetLastError() != VE_OK)
                return ioStream->GetLastError();
            if (id == 0)
                continue;
            // An unknown row is passed over here, while an unknown changed value stops the read: a
            // link has a fixed size, so the next entry can still be found.
            if (VObjectController* row = RetainObjectWithID(id)) {
                row->SetMainBrotherForID(brotherID);
                if (row->GetMainBrotherChanged())
                    fSiblingsNeedUpdate = true;
                row->Release();
            }
        }
    }
    // Reports any error left on the stream, so that ReadFromStream does not take over the new
    // version after a failed read.
    return ioStream->GetLastError();
}

}   // namespace ovak
