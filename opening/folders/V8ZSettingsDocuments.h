// Settings documents and data file links: value bags dumped as XML
// documents and read back, the default settings file of the application,
// the remembered link from a project to its last data file, the resolution
// of stored relative paths, the default data file of a read-only
// deployment, and the scheduler values kept in the settings.
// Thread rule: stateless; callers serialize access to one bag or settings.
#pragma once

#include <cstdint>

#include "platform/core/VFile.h"
#include "platform/core/VFilePath.h"
#include "platform/core/VString.h"
#include "platform/core/VValueBag.h"

namespace ovak {

class VPreferences;
class CPseudoResContainer;

// Writes the XML declaration, a DOCTYPE line when inDTDSystemID is not
// empty, and the bag under the root element, in UTF-8. False for no file,
// a file that cannot be written, or a style sheet (transforming is not
// supported: nothing is written).
bool SaveBagToXSLTransformedFile(const VValueBag& inBag, const VString& inRootName, const VString& inDTDSystemID,
                                 const VFile* inStyleSheet, VFile* inFile);
bool SaveBagToXMLFile(const VValueBag& inBag, const VString& inRootName, const VString& inDTDSystemID, VFile* inFile);
// The text written by the two above.
void MakeBagXMLDocument(const VValueBag& inBag, const VString& inRootName, const VString& inDTDSystemID,
                        std::string& outUTF8);
// A new bag read from XML text whose root element is inRootName, or null
// (the loader's error stays on the task's stack). The DTDs are never
// fetched: the reader loads no external entity.
VValueBag* CreateBagFromXML(const VString& inXML, const VString& inRootName);

// "default.8ZSettings" in the application's Resources folder, or null.
VFile* RetainDefaultDBSettingsFile();

// The data file last used with a project, kept in its user preferences
// ("data_path" of the data storage settings).
void SetStructPathToData(VPreferences* ioUserPreferences, const VString& inDataPath);
void GetStructPathToData(const VPreferences* inUserPreferences, VString& outDataPath);

// A stored path relative to the folder of a base file: a leading ':' (old
// form) or '\' (with every '\' read as ':') makes the rest relative, any
// other text is a full path. The POSIX form is always relative.
void ResolveStoredRelativPath(const VFilePath& inBaseFile, const VString& inStoredPath, VFilePath& outPath);
VFile* RetainResolvedStoredRelativPath(const VFilePath& inBaseFile, const VString& inStoredPath);
void ResolveStoredRelativePosixPath(const VFilePath& inBaseFile, const VString& inStoredPath, VFilePath& outPath);
VFile* RetainResolvedStoredRelativePosixPath(const VFilePath& inBaseFile, const VString& inStoredPath);

// "Default Data/Default.8ZD" beside the structure file.
void GetDefaultReadOnlyDataFilePath(const VFilePath& inStructureFile, VFilePath& outPath);

// Scheduler values A (busy minimum), B (busy wait) and C (idle maximum) of
// a use kind: 1 single-user, 2 server, 3 remote client; a negative kind is
// this machine's (3 for a remote client's application database, else 1).
// Without settings the standard values; other kinds keep them too.
void LoadSchedulerValues(int32_t inKind, int16_t& outA, int16_t& outB, int16_t& outC, const VPreferences* inSettings);
void SaveSchedulerValues(int32_t inKind, int16_t inA, int16_t inB, int16_t inC, VPreferences* ioSettings);
// Takes the legacy 'schd' resources 1 to 3 (A, C, B as int16) of a
// structure into the settings; a missing one gives the preset -2.
void ConvertSchedulerValuesToV12(CPseudoResContainer* inContainer, VPreferences* ioSettings);

}  // namespace ovak
