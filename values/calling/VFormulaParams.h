// Formula parameters of commands: a parameter that the prototype declares
// as a formula ("Z") reaches the handler unevaluated, in three positions:
// the tokenized code of the calling line, the offset of the argument's first
// token in it, and a third position (empty for interpreted code).
// ParseFormula turns them back into a formula of its own.
// Thread rule: runs in the language process that called the command.
#pragma once

#include <cstdint>

#include "language/tokens/TokenFormat.h"
#include "values/ChampVar.h"
#include "values/calling/Runtime8zLink.h"

namespace ovak {

// The kind of the first position (a reference cell that carries the line's
// code handle; no variable kind, so no reader takes it for a variable).
constexpr uint8_t kFormulaParamCodeKind = plusrien;

// Fills the first two positions of a formula parameter (the third is an
// undefined cell).
void MakeFormulaParam(calcrec** inCode, short inOffset, champvar_template<256>* outCode,
                      champvar_template<256>* outOffset);

// A new formula (the caller disposes of it) holding the tokens of the
// argument that starts at inOffset in inCode, up to the ";" or ")" that ends
// it at its own level; null when it is empty or memory runs out.
calcrec** ParseSubFormula(calcrec** inCode, short inOffset);

// The formula of the formula parameter whose first position is inNumber,
// or null when the parameter is missing or empty; outCompiled (may be null)
// is false: interpreted code only.
calcrec** ParseFormula(runtime8zLink* inLink, int inNumber, bool* outCompiled);

}  // namespace ovak
