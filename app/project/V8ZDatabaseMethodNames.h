// The names of the database methods as the project package stores them
// (Project/Sources/DatabaseMethods/<name>.8zm) and as method paths write
// them: "onStartup" is database method 1, ..., "onMobileAppAction" 18.
// Thread rule: constant table; any task.
#pragma once

#include <cstdint>

#include "platform/core/VString.h"

namespace ovak {

// For an index from 1 to 18, the name of that database method and true;
// false for any other index.
bool GetDatabaseMethodName(int32_t inIndex, VString& outName);
// The index of a name (letter case and accents ignored), 0 when none; true
// only for an index from 1 to 18 ("none" gives false).
bool GetDatabaseMethodIndexFromName(const VString& inName, int32_t& outIndex);

}  // namespace ovak
