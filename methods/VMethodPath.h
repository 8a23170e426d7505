// Method paths: how a method is named in the repository. For now only the
// path names of the database methods (the base names of their files).
#pragma once

#include <cstdint>

#include "platform/core/VString.h"

namespace ovak {

class VMethodPath {
public:
    // For an index from 1 to 18, the path name of that database method
    // ("onStartup" for 1) and true; false for any other index.
    static bool GetDatabaseMethodPathName(int32_t inIndex, VString& outName);
};

}  // namespace ovak
