// The engine's SQL export: the records of a selection, or of every table of
// a base, written as SQL text files into a folder — for each table a CREATE
// TABLE statement, then INSERT statements of at most a given number of rows
// each. Files are "Export.sql", then "Export_2.sql", "Export_3.sql" and so
// on, a new one begun at a statement boundary once a file has reached the
// size limit (no limit: one file). Every file is written whole through a
// temporary file renamed over its name, so a failed export leaves no
// half-written file.
// Thread rule: the task of the context it is given.
#pragma once

#include <cstdint>

#include "platform/core/VError.h"
#include "platform/core/VTypes.h"

namespace ovak {

class CDB8ZBase;
class CDB8ZBaseContext;
class CDB8ZSelection;
class CDB8ZTable;
class VFolder;
class VProgressIndicator;

// The user stopped the export through its progress indicator.
constexpr VError VE_DB8Z_SQL_EXPORT_STOPPED = MakeError(FourCC("dbmg"), 2100);

struct DB8ZSQLExportOptions {
    int32_t fRowsPerStatement = 200;   // 0 or less: 200
    int32_t fThird = 0;                // kept for the caller; not used by this engine
    int64_t fMaxFileSize = 0;          // bytes; 0: no limit
    int32_t fFlags = 256;
    uint8_t fWithStructure = 1;   // the CREATE TABLE statements
    uint8_t fWithData = 1;        // the INSERT statements
};

// The records of the selection (of its table) into inFolder.
[[nodiscard]] VError DB8ZExportSelectionAsSQL(CDB8ZTable* inTable, const CDB8ZSelection* inSelection,
                                              CDB8ZBaseContext* inContext, const VFolder& inFolder,
                                              VProgressIndicator* inProgress, const DB8ZSQLExportOptions& inOptions);
// Every table of the base with all its records into inFolder.
[[nodiscard]] VError DB8ZExportBaseAsSQL(CDB8ZBase* inBase, CDB8ZBaseContext* inContext, const VFolder& inFolder,
                                         VProgressIndicator* inProgress, const DB8ZSQLExportOptions& inOptions);

}   // namespace ovak
