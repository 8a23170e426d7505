// Helpers the DOM and SAX command files of this folder share.
#pragma once

#include "values/calling/Runtime8zLink.h"

namespace ovak {

// Sets the process's OK variable.
void xmlcmd_SetOK(runtime8zLink* inLink, bool inOK);
// Whether parameter n is the "*" operator (its token, or the empty slot the
// evaluator leaves for an operator operand).
bool xmlcmd_IsStar(runtime8zLink* inLink, int inNumber);

}   // namespace ovak
