// Log folders and maintenance log files: where the Logs folder of a
// database lies (beside the data file when that is possible, else in the
// product's per-user folder), the names of the maintenance logs (verify,
// compact, repair, data conversion, encryption, decryption) with their time
// stamps, the file of the next log and the latest log of a kind.
// Thread rule: stateless; any task may call.
#pragma once

#include <cstdint>

#include "platform/core/VFile.h"
#include "platform/core/VFolder.h"
#include "platform/core/VString.h"

namespace ovak {

struct St8ZFolderDatabase;

enum E8ZLogKind : int32_t {
    eLog_Verify = 1,
    eLog_Compact = 2,
    eLog_Repair = 3,
    eLog_DataConversion = 4,
    eLog_Encrypt = 5,
    eLog_Decrypt = 6,
};

// The printf format of the time stamp that follows a log name.
extern const char* const LOG_TIMESTAMP_FORMAT;

// The name (without extension) and the extension (".xml" or ".log") of a
// log of that kind for a base name, with the local time when asked.
void Get8ZLogFileName(int32_t inKind, const VString& inBaseName, bool inWithTimeStamp, VString& outName,
                      VString& outExtension);
// The structure file's name without extension, else the database's name
// without structure extension.
VString Get8ZLogBaseName(const St8ZFolderDatabase* inDatabase);

// The per-user log folder of a structure file: the product's per-user
// folder, the structure's name, then "Logs" (not created here).
void GetLogFolderSystem(const VFile* inStructureFile, VString& outPath);
void GetLogFolder(const VFile* inStructureFile, const VFile* inDataFile, bool inStandAlone, bool inDataWritable,
                  VString& outPath);
void GetLogFolder(const St8ZFolderDatabase* inDatabase, VString& outPath);

VFolder* Retain8ZLogFolder(const VFile* inStructureFile, const VFile* inDataFile, bool inStandAlone,
                           bool inDataWritable, bool inCreate, bool inUseSystemFolder);
// Verify, compact and repair logs go to the system log folder, the others
// to the database's log folder.
VFolder* Retain8ZLogFolder(int32_t inKind, bool inCreate, const St8ZFolderDatabase* inDatabase);
VFolder* Retain8ZLogFolder(int32_t inKind, const VFile* inStructureFile, const VFile* inDataFile, bool inStandAlone,
                           bool inDataWritable, bool inCreate);

// A file object (not yet on disk) for the next log of that kind.
VFile* RetainNext8ZLogFileForWrite(int32_t inKind, const St8ZFolderDatabase* inDatabase, bool inWithTimeStamp);
VFile* RetainNext8ZLogFileForWrite(const VFolder* inFolder, int32_t inKind, const VString& inBaseName,
                                   bool inWithTimeStamp);
VFile* RetainNext8ZLogFileForWrite(int32_t inKind, const VFile* inStructureFile, const VFile* inDataFile,
                                   bool inStandAlone, bool inDataWritable, bool inWithTimeStamp);

// The latest log of that kind: the time-stamped file whose name holds the
// latest time, or the file without time stamp when it was modified later.
VFile* RetainLatestReadable8ZLogFile(int32_t inKind, const St8ZFolderDatabase* inDatabase);

}  // namespace ovak
