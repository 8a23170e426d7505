// Bringing a binary structure of an older version up to the current one at
// opening: its own resources are converted in place and the settings that
// older versions kept as small numbered resources (and in fixed fields of
// the parameters record) become keys of the database's own settings layer.
// The parts of other subsystems (the compiler, the design transfer, the
// users and groups, the web server) convert their own legacy settings
// through the converters the application installs at start-up; a converter
// that is not installed converts nothing.
// Thread rule: runs in the process that opens the database, before any other
// process uses its structure.
#pragma once

#include <cstdint>
#include <vector>

namespace ovak {

class CPseudoResContainer;
class VPreferences;
class VString;
class V8ZDatabase_application;

using LegacySettingsConverter = void (*)(CPseudoResContainer* inContainer, uint8_t inStructureVersion,
                                         uint8_t inSettingsVersion, VPreferences* ioSettings);
using LegacySecuritySettingsConverter = void (*)(CPseudoResContainer* inContainer, VPreferences* ioSettings,
                                                 CPseudoResContainer* inHostContainer);

// One users-and-groups resource of an older structure ('PA8Z' or 'grac')
// in ioHandle: true when converted. A 'grac' comes in native order; a
// 'PA8Z' block stored in the other byte order comes with inForeignOrder
// set. The handle may be replaced by one the converter made (the caller
// disposes of it).
using LegacySecurityResourceConverter = bool (*)(CPseudoResContainer* inContainer, uint32_t inType, int32_t inID,
                                                 char**& ioHandle, bool inForeignOrder);
// Once after those resources, with the parameters block held for editing.
using LegacySecurityPostProcessor = bool (*)(CPseudoResContainer* inContainer, std::vector<uint8_t>* ioParameters);

struct VLegacySettingsConverters {
    LegacySettingsConverter fCompiler = nullptr;
    LegacySettingsConverter fDesignTransfer = nullptr;
    LegacySecuritySettingsConverter fSecurity = nullptr;
    LegacySecurityResourceConverter fSecurityResource = nullptr;
    LegacySecurityPostProcessor fSecurityPostProcessor = nullptr;
    LegacySettingsConverter fWebLog = nullptr;
    LegacySettingsConverter fWebMisc = nullptr;
};

void opening_SetLegacySettingsConverters(const VLegacySettingsConverters& inConverters);
const VLegacySettingsConverters& opening_GetLegacySettingsConverters();

// Writes the keys of the legacy settings of inContainer into ioSettings
// (its own layer: each plain write is skipped when the parent layers give
// the same value). inHostContainer holds the virtual hosts and the users.
// Always true; a null ioSettings reads nothing.
bool ConvertSettings(CPseudoResContainer* inContainer, uint8_t inStructureVersion, uint8_t inSettingsVersion,
                     VPreferences* ioSettings, CPseudoResContainer* inHostContainer);

// A Pascal-string preference of exactly 256 bytes, decoded from the legacy
// Mac character set; true when the text is not empty.
bool GetLegacyPrefString(CPseudoResContainer* inContainer, uint32_t inType, int32_t inID, VString& outText);
// The dotted text of the IPv4 address held by four bytes in native order.
void _ConvertIPAddress(const unsigned char* inFourBytes, VString& outText);
// The default virtual host of the local (or the remote clients') web server
// into the host elements of the settings.
void ConvertWebFolderHelper(CPseudoResContainer* inContainer, bool inRemote, VPreferences* ioSettings);

// Converts the structure of a stand-alone database in place and stamps
// ioParameters (the parameters block held for editing by the caller) with
// the current version; false, with nothing touched, for a remote client.
// inMode (0 ask, 1 never, 2 always) was already acted on by the caller.
bool ConvertStructureFromOlderVersion(V8ZDatabase_application* inDatabase, std::vector<uint8_t>& ioParameters,
                                      int32_t inMode);

}   // namespace ovak
