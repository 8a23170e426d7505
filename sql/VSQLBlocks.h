// Begin SQL/End SQL blocks on the engine's SQL server component: the three
// command handlers (947 text, 948 Begin, 949 End), the statement loop of a
// local block, the worker and executor of one statement with its bindings
// (language variables and arrays as parameters, repeated once per array
// element; INTO variables and arrays loaded from the result), EXECUTE
// IMMEDIATE, and the two routes that turn an SQL failure into a language
// error. Thread rule: everything runs in the calling process.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/VError.h"
#include "platform/core/VString.h"

namespace ovak {
class CSQLServer;
class VValueSingle;
struct runtime8zLink;
}  // namespace ovak

// The component the application retains by kind "SQLS" (not retained for
// the caller; null when absent).
ovak::CSQLServer* sql_GetSQLServer();

// On a remote client whose process has no current SQL base and no
// connection of its own to the server: gives the process its twin on the
// server (its own connection), before statements run there.
void sql_StartCooperativeTwinIfNeeded(ovak::runtime8zLink* inLink);

// Installs the handlers of commands 947, 948 and 949 (before the language
// definition is first read).
void sql_InstallCommands();
// The folder's install at start-up: the SQL blocks, the ODBC commands and
// the SQL server commands.
void sql_Install();

// Checks the names of one side of a statement and reads their kinds: the
// common element count of array names (-1 when none), whether they are
// arrays. Codes "SQLS" 1413, 1414, 1430, 1432, 1433 with their texts
// appended to ioErrorText.
struct SQLBindingCheck {
    int32_t fArraySize = -1;
    bool fArrays = false;
    int16_t fParameterTable = -1;
};
[[nodiscard]] ovak::VError sql_ValidateNames(ovak::runtime8zLink* inLink, const std::vector<ovak::VString>& inNames,
                                             bool inInto, int16_t inTable, SQLBindingCheck& outCheck,
                                             ovak::VString& ioErrorText);

// The values of the names for one execution (row 0, scalars), each owned.
[[nodiscard]] ovak::VError sql_GatherRow(ovak::runtime8zLink* inLink, const std::vector<ovak::VString>& inNames,
                                         std::vector<std::unique_ptr<ovak::VValueSingle>>& outValues);

// Query by SQL (command 942) and the statement it builds from the table's
// name: "SELECT * FROM [" name "] " then "WHERE " and the trimmed condition
// when there is one; every "]" of the name is doubled.
void sql_DoQueryBySQL(ovak::runtime8zLink* inLink);
ovak::VString sql_QueryBySQLStatement(const ovak::VString& inTableName, const ovak::VString& inCondition);
