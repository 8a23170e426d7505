// The rule for project method names, shared by the commands that create
// methods and those that store calls to them (method links of styled
// documents).
// Thread rule: any task.
#pragma once

#include "platform/core/VString.h"

namespace ovak {

// 1 to 31 characters forming one identifier: letters, digits, "_" and
// inner spaces, not starting with a digit. This also keeps a new method's
// file name inside the methods folder.
bool IsValidMethodName(const VString& inName);

}   // namespace ovak
