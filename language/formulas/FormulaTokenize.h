// Formula texts of the callers above the language (formula parameters, data
// sources of expressions, the debugger) to tokens: wTokenize tokenizes one
// formula with a line tokenizer made for the database.
#pragma once

#include "values/tokens/TokenFormat.h"
#include "platform/core/VString.h"

namespace ovak {
class V8ZDatabase;
class VDB8ZTableProxy;
class VLegacyLanguage;
}  // namespace ovak

// A new formula handle owned by the caller (DisposeFormula), or null when
// memory runs out. Invisible methods are allowed, the database's object
// syntax setting and the shared language definition apply, no filter.
calcrec** wTokenize(ovak::VDB8ZTableProxy* inTable, const ovak::VString& inText, ovak::V8ZDatabase* inDatabase,
                    bool inActionMethodsOnly, bool inVirtualStructure);
// The same with the language definition of a process (null: the shared one).
calcrec** wTokenize(ovak::VLegacyLanguage* inLanguage, ovak::VDB8ZTableProxy* inTable, const ovak::VString& inText,
                    ovak::V8ZDatabase* inDatabase, bool inActionMethodsOnly, bool inVirtualStructure);
// One expression of the language of a process (null: the shared one), or
// null also when the text does not parse or does not make a well-formed line:
// an error token, brackets, braces or quotes left open or closed too often,
// a block keyword inside it.
calcrec** wTokenizeWellFormed(ovak::VLegacyLanguage* inLanguage, ovak::VDB8ZTableProxy* inTable,
                              const ovak::VString& inText, ovak::V8ZDatabase* inDatabase);
