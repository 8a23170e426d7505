// The order of two legacy string values of the value library: a string held
// in the cell (kind 24) or a text held in a handle (kind 2), compared with
// the current collation and the at sign as a wildcard.
// Thread rule: re-entrant, no state.
#pragma once

#include "values/ChampVar.h"

// 0 equal, 1 when a comes after b, 2 when a comes before b (also when either
// value is not a legacy string). A text with a null handle is empty, and a
// value made only of at signs matches it.
int relquelq(const champvar_template<256>& inA, const champvar_template<256>& inB);
