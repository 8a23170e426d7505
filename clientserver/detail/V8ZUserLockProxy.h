// A remote client's design-object locks: each operation is a request to the
// server (86 acquires or tests, 87 relinquishes), whose local manager
// decides. Installed at start-up as the manager of remote databases.
// Thread rule: any process; the connection serialises the requests.
#pragma once

#include <cstdint>

#include "database/V8ZUserLockManager.h"

namespace ovak {

class V8ZDatabase_application;

enum : int16_t {
    kRequest_AcquireUserLock = 86,
    kRequest_RelinquishUserLock = 87,
};

// The statuses of request 86.
enum : int32_t {
    kUserLockStatus_Granted = 0,
    kUserLockStatus_Held = -1,
    kUserLockStatus_Refused = -2,
};

class V8ZUserLockManager_proxy : public V8ZUserLockManager {
public:
    explicit V8ZUserLockManager_proxy(V8ZDatabase* inDatabase) : V8ZUserLockManager(inDatabase) {}

    bool DoAcquire(VValueBag* inLockInfo, VValueBag** outHolder, VUUID& outLockID) override;
    bool DoRelinquish(const VUUID& inLockID) override;
    bool DoCanAcquire(VValueBag* inLockInfo, VValueBag** outHolder, VUUID& outLockID) override;

private:
    V8ZDatabase_application* _Application() const;
    bool _AcquireOnServer(VValueBag* inLockInfo, VValueBag** outHolder, VUUID& outLockID, int32_t* outBoxNumber,
                          bool inAcquire);
    bool _RelinquishOnServer(const VUUID& inLockID);
};

// The proxy maker for remote databases, and the locker's database user name.
void clientserver_InstallUserLocks();

}   // namespace ovak
