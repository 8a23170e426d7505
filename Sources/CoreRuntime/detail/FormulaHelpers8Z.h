// Questions asked of a tokenized formula by the debugger, list boxes, the
// form editors and the web tag parser: its text, its single token, whether
// it assigns, holds a command, is free of side effects or well balanced, and
// which constant subscripts follow an array name.
// Thread rule: a formula belongs to the calling task; nothing here locks.
#pragma once

#include <cstdint>

#include "values/tokens/TokenFormat.h"
#include "platform/core/VString.h"
#include "platform/core/VTypes.h"

namespace ovak {
class V8ZDatabase;
class VDB8ZTableProxy;
class VMenu;
}  // namespace ovak

// The text of a formula (empty for a null formula); always 0.
int wDetokenize(const ovak::VDB8ZTableProxy* inTable, calcrec** inFormula, ovak::VString& outText,
                bool inVirtualStructure);
// The kind of the only token of the text; 8 when it is empty, does not
// tokenize or has several tokens. A lone process or interprocess variable
// also gives its name (Pascal string cut to inCapacity - 1 characters).
uint8_t GetSingleTokenType(ovak::V8ZDatabase* inDatabase, const ovak::VString& inText, unsigned char* outName,
                           int inCapacity);
bool IsAssignmentFormula(calcrec** inFormula);
// True when the formula calls command inNumber; outNoCommand is true while
// no command token at all was met.
bool wFindCommandInCalc(calcrec** inFormula, int inNumber, bool* outNoCommand);
// True when evaluating the formula cannot change anything: only operands,
// operators, brackets and commands of a fixed list without side effects.
bool wIsCalcSimpleExpression(calcrec** inFormula);
// Balance and content check; false with a message of list 872 when it fails.
bool wCheckCalc(calcrec** inFormula, bool inRefuseAssignment, ovak::VString& outMessage);
// Constant subscripts after the array name whose token is inArrayToken,
// from the token at byte offset inPosition: index1 (-2 for the array's own
// name, the current element) and index2, -1 when absent. False, both -1,
// for any other shape.
bool GetArrayIndicesFromCalc(calcrec** inFormula, short inPosition, int32_t& outIndex1, int32_t& outIndex2,
                             const champoper& inArrayToken);

// The root table of a subtable (its master links followed up); the table
// itself for a root table; null for null.
ovak::VDB8ZTableProxy* wFindRootTable(ovak::VDB8ZTableProxy* inTable);
// The subtable path search: walks the fields of inTable in order and, for
// each subtable field, inserts it into the token's path before the field
// the token names (the field number first, then the path entries); true
// when that subtable is inTarget or the search succeeds inside it. The
// token is left as it came when no path leads to inTarget (or the path
// would pass five entries).
bool xtrycy(ovak::VDB8ZTableProxy* inTable, champoper& ioToken, ovak::VDB8ZTableProxy* inTarget);
// The field token (kind 3) of field inField of a table: a root table's own
// (table, field); for a subtable, the first root table of the structure, in
// table order, from which xtrycy reaches it. False (token of table 0) when
// there is no table or no path reaches it.
bool GetCyFromField(ovak::VDB8ZTableProxy* inTable, short inField, champoper& outToken);
// A new menu of every language command: one submenu per theme, in theme
// order, named by the theme; its items are the theme's commands in order,
// titled by their names, with inCommandID as their command and the command
// number as their value. The caller releases it.
ovak::VMenu* CreateCommandMenu(ovak::OsType inCommandID);
