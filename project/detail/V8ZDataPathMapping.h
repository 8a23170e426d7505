// The data path mapping file "lastDataPath.xml": which data file a built
// single-user application opened last, per executable path, with the time
// of the opening. The start-up selection looks the data file up there
// before any other rule; the database opening records each data file.
#pragma once

#include <cstdint>

#include "platform/core/VFile.h"
#include "platform/core/VFilePath.h"
#include "platform/core/VFolder.h"
#include "platform/core/VValueBag.h"
#include "toolbox/VBagKey.h"
#include "platform/core/VRefPtr.h"

namespace ovak {

extern const VString kLastDataPathMatrixFile;           // "lastDataPath.xml"
extern const VString kDataPathMappingRootElementKind;   // "DataPathMapping"
extern const VString kLastValidServerLink;              // "lastServer.xml"

namespace DataPathMapping {
extern const StPackedDictionaryKey DataPathEntry;                  // one element per executable
extern const StBagKeyNoDefault<VString, VString> executablePath;   // full path of the executable
extern const StBagKeyNoDefault<VString, VString> dataFilePath;     // full path of the data file
extern const StBagKeyNoDefault<VString, VString> lastOpened;       // RFC 3339 time of the opening
}   // namespace DataPathMapping

// Data-file lookup modes of a built application.
enum EDataFileLookupMode : int32_t {
    kDataFileLookup_None = 0,
    kDataFileLookup_ByAppName = 1,
    kDataFileLookup_ByAppPath = 2,
};

// What the mapping needs of the running application: the folder of kind 4
// (the product's system folder of the user, not created here) and its role.
struct VDataPathMappingContext {
    VRefPtr<VFolder> fUserSystemFolder;
    EDataFileLookupMode fLookupMode = kDataFileLookup_None;
    bool fIsBuiltApplication = false;
    bool fIsClient = false;

    // A built application that is not a client and has a lookup mode.
    bool IsActive() const
    {
        return fIsBuiltApplication && !fIsClient && fLookupMode != kDataFileLookup_None && fUserSystemFolder;
    }
};

// Thread rule: any task may call; the file is replaced atomically, so a
// reader sees the old or the new mapping, never half of one.

// Records an opening (updating the executable's entry in place, or adding
// one); false when inactive or when the file cannot be written.
[[nodiscard]] bool SaveDataFilePathMapping(const VDataPathMappingContext& inContext, const VFilePath& inExecutable,
                                           const VFilePath& inDataFile);
// The mapping (caller releases), or null: inactive, no file, or a file that
// does not parse as a mapping.
VValueBag* LoadDataPathMapping(const VDataPathMappingContext& inContext);
// The mapping file (retained), whether or not it exists; null when inactive.
VFile* RetainDataPathMappingFile(const VDataPathMappingContext& inContext);
// The lookup of the start-up selection: by executable path (mode 2) or the
// latest opening of any executable (mode 1). True only for a data path that
// names an existing file.
bool FindDataFileInMapping(const VDataPathMappingContext& inContext, const VFilePath& inExecutable,
                           VFilePath& outDataFile);

}   // namespace ovak
