// Opening the data file of a local host database: a missing file is
// created when asked, an existing one is tested; a file that fails the test
// is treated as possibly damaged: the application restarts in that mode,
// which restores the last backup or rebuilds from the journal through the
// maintenance services before the file is used.
#pragma once

#include <cstdint>

#include "platform/core/VString.h"
#include "platform/core/VRefPtr.h"

namespace ovak {

class VDatabaseStartupParameters;
class VFile;
struct VOpeningSettings;

// Result codes of the data file opening.
enum : int16_t {
    kDataOpen_OK = 0,
    kDataOpen_Refused = 3,          // cannot be used, already reported
    kDataOpen_NotRestored = 5,      // possibly damaged and not restored
    kDataOpen_RestartDamaged = 6,   // restart asked in possibly-damaged mode
    kDataOpen_None = -128,          // no data file, or it could not be created
};
// The data opening mode of a possibly damaged data file.
constexpr int32_t kDataOpeningMode_PossiblyDamaged = 4;

// The engine's test of an existing data file: 0 usable (empty, or a file
// the engine reads as a data file), 1 not usable (damaged, or not a data
// file), 3 cannot be read.
int16_t opening_TestDataFile(const VFile& inData);

// Opens the parameters' data file for the opening chain. The errors
// pushed carry the database name. On success outData is the file opened,
// the parameters name it and no longer ask to create it.
int16_t opening_OpenDataFile(VDatabaseStartupParameters& ioParams, const VString& inDatabaseName,
                             VOpeningSettings& ioSettings, VRefPtr<VFile>& outData);

}  // namespace ovak
