// The entry of the legacy network component: one call per operation, the
// kind and its inputs in the parameter block (CommPB.h), the result written
// back into it. Thread rule: the scheduler's thread only; nothing locks.
#pragma once

#include "clientserver/Network/NC/COMMON/detail/CommPB.h"

namespace ovak::nc {

class C8Ztcp;

// The component's version: the Pascal string "v2004", number 29.
constexpr int64_t kNCVersionNumber = 29;

int32_t Net_Comp(CommPB* ioBlock);
// The one transport, null before kind 0 and after kind 2.
C8Ztcp* NCManager();

}   // namespace ovak::nc
