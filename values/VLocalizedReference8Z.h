// Localized-string references in texts of the language (display formats,
// menu titles): ":" list "," item, each part a number or a variable of the
// language context, replaced by that string of the database's localization.
// Thread rule: runs in the calling process, on its language context.
#pragma once

#include <cstdint>

class VDBLanguageContext;

namespace ovak {
class V8ZDatabase;
class VString;
}   // namespace ovak

// Interprocess variable names start with the lozenge or with "<>": the
// name without its prefix and scope 2, else the name and scope 1.
void RemoveLozengeFromVariableName(const ovak::VString& inName, ovak::VString& outName, uint8_t& outScope);

// One part of a reference: a variable's value read as a 16-bit integer in
// the context (0 without a context), else the text read as a number and cut
// to 16 bits.
int16_t analstrstr(VDBLanguageContext* inContext, const ovak::VString& inText);

// Replaces ":" list "," item (the comma after the second character and
// before the end) by that string of the database when both parts are not
// 0; any other text, or a string the database does not have, is left.
void getstrstr(ovak::V8ZDatabase* inDatabase, VDBLanguageContext* inContext, ovak::VString& ioText);
// The same with the database of the context's language (nothing without a
// context).
void getstrstr(VDBLanguageContext* inContext, ovak::VString& ioText);
