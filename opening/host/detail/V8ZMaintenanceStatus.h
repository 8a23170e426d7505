// The status of the last verify or compact of the host database, read from
// the XML log file the data tools write (root "verifylog", the end of the
// run in "stop_timer"), cached per kind until the log file changes.
#pragma once

#include <cstdint>
#include <map>

#include "opening/folders/V8ZLogFiles.h"
#include "platform/core/VTime.h"

namespace ovak {

class VFile;

// Status codes: 0 no log, 1 no end time, 2 an end time without result,
// 3 succeeded, 4 failed, 5 unreadable log; 3 and 4 get bit 24 when the
// user cancelled the run.
constexpr int32_t kMaintenanceCanceledBit = 1 << 24;

// Reads one log file: its status and the time that goes with it (the end
// time, or the file's modification time for 1 and 5).
int32_t opening_ReadMaintenanceLog(const VFile& inLog, VTime& outTime);

// Thread rule: used by the task that asks the host database; not locked.
class V8ZMaintenanceStatusCache {
public:
    // inLog: the latest readable log file of that kind (null: none).
    void GetMaintenanceLastStatusAndDate(E8ZLogKind inKind, const VFile* inLog, VTime& outTime, int32_t& outStatus);

private:
    struct Entry {
        int64_t fModification = 0;
        VTime fTime;
        int32_t fStatus = 0;
    };
    std::map<int32_t, Entry> fEntries;
};

}   // namespace ovak
