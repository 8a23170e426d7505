// Value references in the texts forms show, text formulas and default
// values: declared with the objects that show the texts
// (forms/objects/detail/VTextReferences.h), implemented here (VTextFormulas.cpp).
#pragma once

#include "forms/objects/detail/VTextReferences.h"
