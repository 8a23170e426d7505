// The root of the server administration data model: the values that stand
// alone, the users, processes and console arrays, the data-model version
// and clock, and the lock every reader and the update cycle take.
// Thread rule: the lock (re-entrant) is taken before any array's lock.
#pragma once

#include <cstdint>

#include "platform/core/VCriticalSection.h"
#include "platform/core/VObject.h"

namespace ovak {

class V8ZServerDataController : public VObject, public IRefCountable {
public:
    V8ZServerDataController() = default;
    ~V8ZServerDataController() override = default;

    VCriticalSection* GetLock() const { return &fLock; }

private:
    mutable VCriticalSection fLock;
};

}   // namespace ovak
