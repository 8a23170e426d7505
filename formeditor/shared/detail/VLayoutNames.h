// MakeNewName: a name renumbered to make it unique: the digits that end it
// give way to the number, the base cut so that the whole fits 255
// characters.
// Thread rule: any.
#pragma once

#include "platform/core/VString.h"

namespace ovak {

void MakeNewName(VString& ioName, int inNumber);

}   // namespace ovak
