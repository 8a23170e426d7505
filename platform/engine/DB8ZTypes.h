// Constants of the DB8Z engine layer: field type codes, query comparison and
// conjunction codes, the engine version, and the engine's error numbers,
// kept in one table (DB8ZErrors.cpp) that both the code and the tests read.
#pragma once

#include <cstdint>
#include <string>

#include "platform/core/VString.h"
#include "platform/core/VTypes.h"
#include "platform/core/VWildcard.h"

namespace ovak {

// The component signature of every engine error.
constexpr OsType kDB8ZComponentSignature = FourCC("dbmg");
// The version the engine reports, and the version of its file formats.
constexpr uint64_t kDB8ZEngineVersion = 0x0000000300000002ULL;
constexpr uint64_t kDB8ZFormatVersion = 1;

// Field type codes (the language kind of each is fixed by the data layer).
enum DB8Z_FieldType : int16_t {
    DB8Z_Bool = 1,
    DB8Z_Byte = 2,
    DB8Z_Word = 3,
    DB8Z_Long = 4,
    DB8Z_Long8 = 5,
    DB8Z_Real = 6,
    DB8Z_Float = 7,
    DB8Z_Time = 8,       // a date and time, stored as toolbox milliseconds
    DB8Z_Duration = 9,   // a time of day or duration, in milliseconds
    DB8Z_String = 10,
    DB8Z_Image = 12,     // a picture
    DB8Z_UUIDStorage = 13,   // storage kind of a string field kept as a UUID
    DB8Z_Text = 14,
    DB8Z_SubTable = 15,
    DB8Z_SubTableKey = 16,
    DB8Z_Blob = 18,
    DB8Z_Object = 21,
};
// True for the codes that a field may have.
bool db8z_IsValidFieldType(int16_t inType);

// Comparison codes of query criteria.
enum DB8Z_Comparison : int16_t {
    DB8Z_EqualStrict = 1,      // "==": no wildcard in the value
    DB8Z_NotEqualStrict = 2,   // "##"
    DB8Z_Equal = 13,           // '@' in a text value is a wildcard
    DB8Z_NotEqual = 14,
    DB8Z_Greater = 15,
    DB8Z_GreaterOrEqual = 16,
    DB8Z_Less = 17,
    DB8Z_LessOrEqual = 18,
    DB8Z_ContainsKeyword = 19,
    DB8Z_IsNull = 23,
    DB8Z_IsNotNull = 24,
};
bool db8z_IsValidComparison(int16_t inCode);

// Logical operators between criteria; they apply strictly left to right.
enum DB8Z_Conjunction : int16_t { DB8Z_And = 1, DB8Z_Or = 2, DB8Z_Except = 3 };

// The states of a table's primary key in a primary-key check report.
enum DB8Z_PrimaryKeyState : int32_t { DB8Z_PK_Valid = 1, DB8Z_PK_Duplicates = 2, DB8Z_PK_Nulls = 3, DB8Z_PK_Missing = 4 };

// The wildcard character of text comparisons (matched by MatchWildcard).
constexpr UniChar kDB8ZWildChar = kWildcardChar;

// Engine error numbers (component "dbmg").
enum : uint32_t {
    DB8Z_ERR_TABLE_NOT_FOUND = 1001,
    DB8Z_ERR_FIELD_NOT_FOUND = 1002,
    DB8Z_ERR_INVALID_NAME = 1003,
    DB8Z_ERR_NAME_USED = 1004,
    DB8Z_ERR_INVALID_FIELD_TYPE = 1005,
    DB8Z_ERR_VALUE_KIND = 1006,
    DB8Z_ERR_NO_DATA_FILE = 1007,
    DB8Z_ERR_TRANSACTION = 1008,
    DB8Z_ERR_BUSY = 1009,
    DB8Z_ERR_SQLITE = 1010,
    DB8Z_ERR_STRUCTURE_NOT_FOUND = 1011,
    DB8Z_ERR_NOT_NULL = 1012,
    DB8Z_ERR_READ_ONLY_RECORD = 1013,
    DB8Z_ERR_STRUCTURE_CANNOT_OPEN = 1014,
    DB8Z_ERR_BAD_DEFINITION = 1015,
    DB8Z_ERR_RECORD_NOT_FOUND = 1016,
    DB8Z_ERR_BAD_QUERY = 1017,
    DB8Z_ERR_FILE_EXISTS = 1018,
    DB8Z_ERR_STRUCTURE_IN_USE = 1024,
    DB8Z_ERR_RECORD_LOCKED = 1066,
    DB8Z_ERR_INTERRUPTED = 1093,
    DB8Z_ERR_INVALID_RECORD_NUMBER = 1109,
    DB8Z_ERR_DUPLICATED_KEY = 1115,
    DB8Z_ERR_SOME_RECORDS_LOCKED = 1121,
    DB8Z_ERR_DATA_READ_ONLY = 1146,
    DB8Z_ERR_DATA_TOO_RECENT = 1173,
    DB8Z_ERR_JOURNAL_NOT_FOUND = 1177,
    DB8Z_ERR_JOURNAL_DAMAGED = 1178,
    DB8Z_ERR_JOURNAL_NOT_MATCHING = 1179,
    DB8Z_ERR_JOURNAL_NEXT = 1287,
    DB8Z_ERR_NO_LANGUAGE_CONTEXT = 1631,
    DB8Z_ERR_DATA_DAMAGED = 1700,
    DB8Z_ERR_DATA_KEY = 1701,
    DB8Z_ERR_OUTSIDE_FILE = 1702,
    DB8Z_ERR_TYPE_CHANGE_LOSES_VALUES = 1704,
};

[[nodiscard]] constexpr VError MakeDB8ZError(uint32_t inNumber) { return MakeError(kDB8ZComponentSignature, inNumber); }

struct DB8ZErrorEntry {
    uint32_t fNumber;
    const char* fMessage;
};
// The mapping table: every engine error number with its message, ended by
// an entry with number 0.
extern const DB8ZErrorEntry kDB8ZErrors[];
// The message of an engine error number, null when the number is unknown.
const char* db8z_ErrorMessage(uint32_t inNumber);
// Pushes an engine error on the current task's stack and returns its code;
// the detail text, when given, is set as the error's "detail" parameter.
VError db8z_ThrowError(uint32_t inNumber, const VString* inDetail = nullptr);
// Faults of the disk under a file (SQLite's SQLITE_FULL, SQLITE_READONLY and
// SQLITE_IOERR codes, with the system's error number beneath them): the
// engine error number and the words that say the fault and name the file
// (1010 for a full disk or an I/O error, 1146 for a read-only file). False
// for another code.
bool db8z_DescribeStorageFault(int inSQLiteCode, int inSystemError, const std::string& inPath, uint32_t& outNumber,
                               std::string& outText);
// Pushes that error, its message the words, and hands the words to the
// storage fault reporter; another code pushes the storage layer's error.
VError db8z_ThrowStorageFault(int inSQLiteCode, int inSystemError, const std::string& inPath, const VString* inDetail);
// Where the words of a storage fault go besides the error: the application
// installs its log (the engine has none). Called on the task that met the
// fault; returns the reporter it replaces.
using DB8ZStorageFaultReporter = void (*)(const VString& inWords);
DB8ZStorageFaultReporter db8z_SetStorageFaultReporter(DB8ZStorageFaultReporter inReporter);
// The same error saying where it happened: the table's message, ": " and
// inWhere (also its detail), such as the table, field and value of a key.
VError db8z_ThrowErrorAt(uint32_t inNumber, const VString& inWhere);

}  // namespace ovak
