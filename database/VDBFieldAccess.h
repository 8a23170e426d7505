// Reading and writing one field of the current record of the running
// process: the field reference of a token (table, field, subtable path)
// resolved to a table proxy, then the table context of that table in the
// process's base context (made on demand) reads or stores the value. The
// interpreter's field operands and field targets go through these.
// Thread rule: called only by the process that owns the language context.
#pragma once

#include <cstdint>

#include "values/ChampVar.h"

class VDBLanguageContext;

namespace ovak {
class V8ZDatabase;
class VDB8ZTableProxy;
}  // namespace ovak

// Resolves table number, field number and subtable path: the table is the
// proxy of the number in inDatabase (the host database when null), or the
// default table when the number is 0; each level of the path steps into the
// subtable of the current field. With no table the field is 0.
void convcrit2(short inTable, short inField, short inLevel, const short (&inSubfields)[5],
               ovak::VDB8ZTableProxy** outTable, short* outField, ovak::VDB8ZTableProxy* inDefaultTable,
               ovak::V8ZDatabase* inDatabase = nullptr);

// Reads the field of the current record into ioCell. Without a table,
// language context or base context the cell becomes undefined. With
// inKeepKind the value is converted to the cell's kind when the cell has
// one; without it numbers come back as reals and short strings as texts.
// Answers the record's code; on -3 the caller raises -108 in the language
// context (the evaluator does it through its error path).
int movecrit(ovak::VDB8ZTableProxy* inTable, short inField, champvar_template<256>* ioCell,
              VDBLanguageContext* inContext, bool inKeepKind);

// Stores inCell into the field of the current record (options 4: converted
// to the field's kind). Field 0 stores nothing. The record's answer: 0,
// -7 (position outside), -2 (field not assignable) or another failure;
// -1 without table or context.
[[nodiscard]] int setcrit(ovak::VDB8ZTableProxy* inTable, short inField, const champvar_template<256>* inCell,
                          VDBLanguageContext* inContext);

// Replaces the character at 1-based inPosition of a text field of the
// current record by the first character of inValue; the record's answer.
[[nodiscard]] int setcritchar(ovak::VDB8ZTableProxy* inTable, short inField, int32_t inPosition,
                              const champvar_template<256>& inValue, VDBLanguageContext* inContext);

namespace ovak::dbfield {

// The database of the language context's base context, else the host one.
V8ZDatabase* DatabaseOf(VDBLanguageContext* inContext);

// Resolves a field token (kind 3: field at +2, table at +4, path count at
// +6, path from +8) against the default table number (0: none) of the
// context's database. False when the table or the path does not resolve.
[[nodiscard]] bool ResolveFieldToken(const uint8_t* inToken, int16_t inDefaultTable, VDBLanguageContext* inContext,
                                     VDB8ZTableProxy** outTable, short* outField);

}  // namespace ovak::dbfield
