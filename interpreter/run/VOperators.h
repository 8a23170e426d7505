// The binary operators of the language (do_oper): one operator applied to
// the value accumulated by the evaluator (left) and the next operand
// (right), with rules by the pair of operand kinds. The caller disposes of
// the operands; the result cell is always written (undefined when no rule
// applies) and the return is 0 or the syntax error number to raise.
// Thread rule: pure; runs on the calling process's task.
#pragma once

#include <cstdint>

#include "platform/core/VString.h"
#include "values/ChampVar.h"

class VDBLanguageContext;
class VDBLanguageContext_interpreted;
class calcblock;

// The real-comparison tolerance used when no root gives one.
constexpr double kDefaultRealTolerance = 0.000001;

[[nodiscard]] int do_oper(champvar_template<256>* inLeft, champvar_template<256>* inRight, unsigned char inOperation,
                          champvar_template<256>* outResult, unsigned char inNegate, VDBLanguageContext* inContext);

// do_oper for two reals or longints (either kind on either side) under an
// arithmetic or comparison operator, no negation, with the real-comparison
// tolerance given: the same result; -1 when the pair or the operator is
// another one (do_oper then decides).
[[nodiscard]] int do_oper_numbers(const champvar_template<256>* inLeft, const champvar_template<256>* inRight,
                                  unsigned char inOperation, champvar_template<256>* outResult, double inTolerance);

// A text repeated inCount times into a toolbox string (kind 33): a count of
// 0 or less, or an empty text, gives an empty string.
void do_oper_mulunicode(champvar_template<256>* outResult, int inCount, const unsigned short* inCharacters,
                        unsigned long inLength);

// What an operator's error says of its operands: the kinds it met ("the
// operator met a number and an undefined value") and, when one of them is
// undefined and inUndefinedName names the variable read for it, that name
// first ("vDiscount is undefined; ...").
ovak::VString OperatorErrorDetail(uint8_t inLeftKind, uint8_t inRightKind, const ovak::VString& inUndefinedName);

// Raises do_oper's error inNumber with that detail (another number as it
// is). The caller then takes the error stack into its context.
void RaiseOperatorError(int inNumber, uint8_t inLeftKind, uint8_t inRightKind,
                        const ovak::VString& inUndefinedName = ovak::VString());

// The same for an operator of code running in ioContext whose operand read
// undefined was the variable inName (a token's length-prefixed name, null
// when it was none) of scope inScope (0 local, 1 process, 2 interprocess).
// A process variable that the process does not hold and that no method of
// the database may give a value is a word that names nothing ("Strng is
// not a command, a method or a variable"); a variable that exists without
// a value is said undefined.
void RaiseOperatorErrorFor(VDBLanguageContext_interpreted* ioContext, int inNumber, uint8_t inLeftKind,
                           uint8_t inRightKind, const unsigned char* inName, uint8_t inScope);

// Raises error inNumber whose words say that the token name inName (length
// prefixed) is not a command, a method or a variable, on the block inBlock
// (null: the current one).
void RaiseUnknownName(calcblock* inBlock, const unsigned char* inName, int inNumber);
