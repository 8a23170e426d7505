// The engine side of the host database's opening: the engine base of a
// project made from its catalog ("catalog.8ZCatalog", in the project folder
// or inside a packed project), the base of a binary structure file, the
// data file attached to the base (made by the engine when new or empty),
// and the database context each process gets over the open host database.
#pragma once

#include <cstdint>
#include <string>

#include "platform/core/VString.h"
#include "platform/core/VValueBag.h"
#include "platform/core/VRefPtr.h"

class VDBLanguageContext;

namespace ovak {

class CDB8ZBase;
class VFile;

// Open options of a binary structure: 2, 0x22 with structure conversion
// mode 2, plus 0x180 for a structure file with the "8ZCatalog" extension.
uint32_t opening_LocalOpenOptions(int32_t inConversionMode, bool inIsCatalogFile);

// Reads the catalog of the project whose project file (or packed project)
// is given into a definition bag (root "base"). A project without catalog
// gets an empty definition. False, with an error naming the database, when
// the catalog cannot be read or parsed.
[[nodiscard]] bool opening_ReadProjectCatalog(const VFile& inProjectFile, const VString& inDatabaseName,
                                              VRefPtr<VValueBag>& outDefinition);

// Gives every table, field, index and relation of a definition that has no
// UUID one derived from the base's UUID (or name) and the element's names,
// so that the same catalog makes the same engine objects at each opening
// (the data file keys its sequences by table UUID). True when one was given.
bool opening_CompleteDefinitionUUIDs(VValueBag& ioDefinition);

// Turns the "true" / "false" texts of the definition's switches (unique,
// not_null, autosequence, unique_keys, auto_load_Nto1, auto_load_1toN, and
// the trigger_* switches of "table_extra") of tables, fields, indexes and
// relations into booleans, as the engine reads them; other texts are left
// as they are.
void opening_NormalizeDefinitionBooleans(VValueBag& ioDefinition);

// The engine base of a project: a structure file made from the definition
// in a new private folder (outFolder, removed by opening_RemoveBaseFolder
// once the base is closed). The folder's name carries the process number,
// so that the folders of runs that were killed are swept at the next one. Null, with an error naming the database, on
// failure; nothing is left behind then.
CDB8ZBase* opening_CreateProjectBase(const VValueBag& inDefinition, const VString& inDatabaseName,
                                     std::string& outFolder);
void opening_RemoveBaseFolder(const std::string& inFolder);

// The engine base of a binary structure file: read-write when possible,
// else read-only (outWritable says which); only read-only when
// inTryReadWrite is false. The engine's own errors are not kept: the
// caller reports the failure.
CDB8ZBase* opening_OpenLocalBase(const VFile& inStructure, uint32_t inOptions, bool& outWritable,
                                 bool inTryReadWrite = true);

// Attaches the data file to the base: a missing or empty file is made a
// new data file, another is opened (read-only when it cannot be written).
// False, with an error naming the database and the path, on failure.
[[nodiscard]] bool opening_AttachDataFile(CDB8ZBase* inBase, const VFile& inData, const VString& inDatabaseName);

// Attaches to a process's language context a database context of its own
// over the open host database, whose engine context names the calling
// process; false when no host database with an engine base is open. Detach before the language context goes. Once a host base
// has been made or opened here, the processes the language starts get
// theirs through the interpreter's process context hooks.
bool opening_AttachHostBaseContext(VDBLanguageContext* inContext);
// Installs those hooks for a base opened elsewhere (a client's served base).
void opening_UseHostBaseInProcesses();
void opening_DetachHostBaseContext(VDBLanguageContext* inContext);

}  // namespace ovak
