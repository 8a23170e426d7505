// Formula parameters of commands: a parameter that the prototype declares
// as a formula ("Z") reaches the handler unevaluated, in three positions:
// the tokenized code of the calling line, the offset of the argument's first
// token in it, and a third position (empty for interpreted code).
// ParseFormula turns them back into a formula of its own.
// Thread rule: runs in the language process that called the command.
#pragma once

#include <cstdint>

#include "values/tokens/TokenFormat.h"
#include "values/ChampVar.h"
#include "values/context/VarDef.h"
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
// it at its own level; null when it is empty or memory runs out. The second
// form advances the offset past what it read (a closing parenthesis of the
// enclosing call stays unread) and counts the tokens copied.
calcrec** ParseSubFormula(calcrec** inCode, short inOffset);
calcrec** ParseSubFormula(calcrec** inCode, short& ioOffset, int32_t& outCount);

// A compiled formula: a formula handle whose token length is -1 and whose
// token area holds the two references compiled code passes for a formula
// parameter (the compiled formula, then its context). Code that evaluates
// formulas recognises it by the marker.
constexpr int16_t kCompiledFormulaMarker = -1;
calcrec** MakeCompiledFormula(void* inFormula, void* inContext);
// The two references of a compiled formula; false for any other formula.
bool GetCompiledFormulaReferences(calcrec** inFormula, void*& outFormula, void*& outContext);

// The formula of the formula parameter whose first position is inNumber,
// or null when the parameter is missing or empty. For compiled code (an
// offset of -1 in the second position) it is a compiled formula made from
// the first and third positions, and outCompiled (may be null) becomes true.
calcrec** ParseFormula(runtime8zLink* inLink, int inNumber, bool* outCompiled);

// A variable definition from a reference to a variable (a process or
// interprocess variable token); otherwise false, and error 30 when required.
bool GetVariableParam(runtime8zLink* inLink, int inNumber, vardef& outVariable, bool inRequired);

// Captured values: a handle of n + 1 cells, cell 0 undefined, cells 1 to n
// copies of the captured values; the caller disposes of each cell, then of
// the handle.

// Captures the values of n parameter references (cells given by address):
// true when all were copied; a read failure is reported as a language
// error and stops the copy. n of 0 or less: no list, true.
bool CopyParametersValues(runtime8zLink* inLink, champvar_template<256>** inParameters, int inCount,
                          char**& outValues);

// A copy of the formula in which every variable and method parameter is
// replaced by the parameter $k of a captured value k, so that it can be
// evaluated where those variables are out of reach. True when the whole
// formula was read and a rewritten formula exists; the outputs are set in
// every case (the caller disposes of them).
bool ExtractVariablesFromLockedFormula(runtime8zLink* inLink, calcrec** inFormula, char**& outValues,
                                       int& outCount, calcrec**& outRewritten);

}  // namespace ovak
