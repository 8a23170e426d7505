// Structure definitions in XML (root element "base") read into a value bag,
// the international settings of a new database, and the creation of a new
// binary structure from a definition with its initial pseudo-resources.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/VValueBag.h"

namespace ovak {

class VFile;
class VIntlMgr;
class CPseudoResContainer;

// The "base" element of a definition file as a new bag; null when there is
// no file, it does not exist or cannot be parsed (an alert says so).
VValueBag* CreateBagFromFromXMLDefinitionFile(VFile* inFile);

// A retained international manager for a new database (the current one's
// when the toolbox cannot build it).
VIntlMgr* CreateIntlMgrForDatabase(const VValueBag* inDefinition);

// Adds the initial resources of a new binary database (parameters, the
// empty method list and the small blocks every database starts with). True.
bool SetNewBasePrefs(CPseudoResContainer* inContainer);

// A new binary structure file from a definition (or none), with a settings
// file ("8ZSettings") or an exported resources file ("AllResources.xml")
// beside it, or neither. False when something could not be made.
[[nodiscard]] bool CreateDatabaseStructureFromDefinition(VFile* inStructureFile, VFile* inDefinitionFile,
                                                         VFile* inSettingsOrResourcesFile, bool inFlag);

namespace structdetail {
// The dialect code and collation options of a new database: the
// preference's dialect unless the definition names a "collation_locale";
// options 1, plus 2 and 32 from the definition's booleans, plus 0x5c for
// Japanese (1041).
void ComputeDatabaseIntlSettings(const VValueBag* inDefinition, int32_t inPreferredDialect, int32_t& outDialect,
                                 uint8_t& outOptions);
// The dialect of an RFC 3066 language code ("ja", "fr-CA"); 0 when unknown.
int32_t DialectFromLanguageCode(const VString& inCode);
// The initial 'PR8Z' parameters block (94 bytes).
std::vector<uint8_t> NewParametersBlock();
using AlertProc = void (*)(const char* inStringKey);
// Where the alerts of this file go (null: the standard alert of the stores).
void SetAlertProc(AlertProc inProc);
}  // namespace structdetail

}  // namespace ovak
