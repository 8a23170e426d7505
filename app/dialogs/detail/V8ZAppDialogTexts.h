// The texts the application's own dialogs show: localized through the
// built-in dialogs' localization (keys and numbered string lists), with an
// English text of our own when no localization has it.
// Thread rule: any task once the dialogs' base is open.
#pragma once

#include "platform/core/VString.h"

namespace ovak {

VString AppDialogKeyText(const char* inKey);
VString AppDialogListText(int inList, int inItem);

}   // namespace ovak
