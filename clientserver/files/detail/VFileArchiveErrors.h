// Error numbers (toolbox component) of the folder archive, its part stream
// and the shared-folder file operations.
#pragma once

#include "platform/core/VTypes.h"

namespace ovak {

constexpr VError VE_FARCH_GENERIC = MakeError(kCOMPONENT_TOOLBOX, 1);       // a synchronisation run failed
constexpr VError VE_FARCH_TOO_BIG = MakeError(kCOMPONENT_TOOLBOX, 3);       // a one-piece write of 2^31 bytes or more
constexpr VError VE_FARCH_TRY_AGAIN = MakeError(kCOMPONENT_TOOLBOX, 5);     // the server asks to be asked again
constexpr VError VE_FARCH_NO_PARENT = MakeError(kCOMPONENT_TOOLBOX, 100);   // no parent folder, no chain, no memory
constexpr VError VE_FARCH_END_OF_DATA = MakeError(kCOMPONENT_TOOLBOX, 200);
constexpr VError VE_FARCH_NOT_OPEN = MakeError(kCOMPONENT_TOOLBOX, 201);
constexpr VError VE_FARCH_ALREADY_OPEN = MakeError(kCOMPONENT_TOOLBOX, 202);
constexpr VError VE_FARCH_BAD_FORMAT = MakeError(kCOMPONENT_TOOLBOX, 203);   // bad tag, version or entry path
constexpr VError VE_FARCH_OPEN_FOR_READING = MakeError(kCOMPONENT_TOOLBOX, 204);
constexpr VError VE_FARCH_MISSING = MakeError(kCOMPONENT_TOOLBOX, 205);    // no file, no folder, a missing part
constexpr VError VE_FARCH_STOPPED = MakeError(kCOMPONENT_TOOLBOX, 206);    // stopped by the progress call-back
constexpr VError VE_FARCH_BAD_MODE = MakeError(kCOMPONENT_TOOLBOX, 207);   // compression mode other than 1 or 2
constexpr VError VE_FARCH_FOREIGN_PART =
    MakeError(kCOMPONENT_TOOLBOX, 212);   // a part of another archive, or out of order
constexpr VError VE_FARCH_CANNOT_POSITION = MakeError(kCOMPONENT_TOOLBOX, 214);
constexpr VError VE_FARCH_CANNOT_RESIZE = MakeError(kCOMPONENT_TOOLBOX, 219);

}   // namespace ovak
