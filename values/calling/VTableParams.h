// Table, field and sort parameters of commands: a table or field argument
// reaches the handler unevaluated, as a field token (field number, table
// number, subtable path), and these readers turn it into table numbers,
// table proxies and field numbers, or a list of sort levels. They also keep
// the process's default table, which stands in for an omitted table.
// Thread rule: runs in the language process that called the command.
#pragma once

#include <cstdint>

#include "values/calling/Runtime8zLink.h"

class VDBLanguageContext;
class VDBTableContext;
class VSortLines;

namespace ovak {

class V8ZDatabase;
class VDB8ZTableProxy;

// Tables.

// Reads an optional table argument at parameter n into outTable and returns
// the number of the next parameter (n + 1 when it was a table, else n with
// the default table). An invalid table becomes 0; required and 0 raises 5.
int ParseTableParam(runtime8zLink* inLink, int inNumber, int16_t& outTable, bool inRequired);
int ParseFirstTableParam(runtime8zLink* inLink, int16_t& outTable, bool inRequired);

// True when parameter n is a table argument whose number (or else the
// block's table) is above 0; outTable receives that number, or the table
// of a field argument, 0 for anything else. Required and false raises 17.
bool GetTableParam(runtime8zLink* inLink, int inNumber, int16_t& outTable, bool inRequired);

// Fields. A table gives field 0; a field of a subtable is followed along
// its path. The outputs hold what the resolution reached.
bool GetFieldOrTableParam(runtime8zLink* inLink, int inNumber, VDB8ZTableProxy*& outProxy, int16_t& outField,
                          bool inRequired);   // error 5
bool GetFieldParam(runtime8zLink* inLink, int inNumber, VDB8ZTableProxy*& outProxy, int16_t& outField,
                   bool inRequired);   // error 2 (also for a table)

// Subtables: a table gives its proxy, a subtable field its subtable's proxy.
bool GetTableOrSubTableParam(runtime8zLink* inLink, int inNumber, VDB8ZTableProxy*& outProxy, bool inRequired);
// The subtable proxy of a subtable field argument; otherwise error 6, null.
VDB8ZTableProxy* GetSubTableParam(runtime8zLink* inLink, int inNumber);
// The process's context of that subtable, or null.
VDBTableContext* GetSubTableContextParam(runtime8zLink* inLink, int inNumber);

// A field given by a table and a field number (two numeric parameters) or by
// a pointer (one); returns the next parameter. None and 0 when nothing
// resolves; only the readers' own errors are raised.
int ParseFieldByRefParam(runtime8zLink* inLink, int inNumber, VDB8ZTableProxy*& outProxy, int16_t& outField);
// A table given by its number or by a pointer; returns n + 1.
int ParseTableByRefParam(runtime8zLink* inLink, int inNumber, VDB8ZTableProxy*& outProxy);

// The value kind a language value of the field has, with its text length.
uint8_t GetCVKindForField(VDBLanguageContext* inContext, VDB8ZTableProxy* inProxy, int16_t inField,
                          int16_t& outLength);

// A pointer to the table (or to its field) as the result.
void returnTablePointer(runtime8zLink* inLink, VDB8ZTableProxy* inTable);
void returnFieldPointer(runtime8zLink* inLink, VDB8ZTableProxy* inTable, int16_t inField);

// Sort criteria from parameter n to the last: fields, each optionally
// followed by '>' or '<' (and, except for command 49, an attribute path);
// a final '*' sets ioAsterisk when it is given. True when all were read.
bool ParseSortLines(runtime8zLink* inLink, int inNumber, VSortLines& ioSortLines, bool* outAsterisk);

}  // namespace ovak

namespace ovak::tableparams {

// The database of the calling code: its process's one, else the host one.
V8ZDatabase* Database(runtime8zLink* inLink);
// Database for a caller that found the calling code's language context
// (runtime8zLink::GetLanguageContext; null: none, the host database).
V8ZDatabase* DatabaseOf(VDBLanguageContext* inContext);
// A table number with a table proxy in that database.
bool IsValidTable(runtime8zLink* inLink, int16_t inTable);
// The table proxy of a number in that database, or null.
VDB8ZTableProxy* TableProxy(runtime8zLink* inLink, int16_t inTable);

// Reads the field token at parameter n without resolving it: false when the
// parameter is not a field or table reference. The table is the token's.
bool PeekFieldToken(runtime8zLink* inLink, int inNumber, int16_t& outTable, int16_t& outField);

// The table-number forms of the readers, for commands that address tables
// by number. Parameter n is a table reference (field 0), with the token's
// own table number (0 when it was written without one).
bool IsTableParam(runtime8zLink* inLink, int inNumber, int16_t* outTable);
// Parameter n is a field reference; a field written without its table
// takes the block's table. No resolution or validity check is made.
bool IsFieldParam(runtime8zLink* inLink, int inNumber, int16_t* outTable, int16_t* outField);
// GetFieldParam with the table as a number: a field reached through a
// subtable path has no table number of its own and is refused like a
// table (error 2 when required); the outputs are then 0.
bool GetTableFieldParam(runtime8zLink* inLink, int inNumber, bool inRequired, int16_t* outTable, int16_t* outField);

// The default table of the process (0: none); kept per outermost language
// context and forgotten when that context's database context changes.
int16_t GetDefaultTable(runtime8zLink* inLink);
void SetDefaultTable(runtime8zLink* inLink, int16_t inTable);

}  // namespace ovak::tableparams
