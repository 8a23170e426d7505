// The maintenance facts of the watched database (types 86 to 98): the last
// verification and compaction with their status, the database's uptime,
// the last and next backup with the backup's status, the expected size of
// the next backup and the free space at its destination, and the request
// log (recording, its uptime, whether log files exist). Several facts make
// others read again: a new last backup its status, a new next backup the
// two sizes, the request log's state its status. On a remote client they
// are filled from the stream.
// Thread rule: under the data model's lock.
#pragma once

#include <cstdint>

#include "design/monitor/detail/VValueController.h"
#include "platform/core/VTime.h"

namespace ovak {

class VValueController_MaintenanceInfoProxy : public VValueController {
public:
    explicit VValueController_MaintenanceInfoProxy(EValueControllerType inType);
    VValueController_MaintenanceInfoProxy(const VString& inName, EValueControllerType inType);

    EValueControllerType GetControllerType() const override { return fType; }
    int32_t GetValueType() const override;
    int32_t GetLong() const override;
    double GetReal() const override;
    void GetTime(VTime& outTime) const override;
    [[nodiscard]] VError ReadValueFromStream(VStream* ioStream) override;
    [[nodiscard]] VError WriteValueToStream(VStream* ioStream) const override;
    bool _UpdateValue(uint32_t inTime) override;

protected:
    void _Init() override;

private:
    void _ResetUpdateIntervals();
    bool _UpdateVerification();
    bool _UpdateCompaction();
    bool _UpdateBackup();
    bool _UpdateRequestLog();

    EValueControllerType fType;
    VTime fLastVerification;
    int32_t fLastVerificationStatus = 0;
    VTime fLastCompaction;
    int32_t fLastCompactionStatus = 0;
    VDuration fUptime;
    VTime fLastBackup;
    int32_t fLastBackupStatus = 0;
    VTime fNextBackup;
    double fBackupNeededSpace = 0;
    double fBackupAvailableSpace = 0;
    bool fRequestLogOn = false;
    VDuration fRequestLogUptime;
    int32_t fRequestLogStatus = -1;   // -1 not known yet, 0 no log files, 1 log files
};

}   // namespace ovak
