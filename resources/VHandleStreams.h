// Objects kept in legacy memory handles in the toolbox's stream form: a
// value bag read from (or written into) the bytes of a handle, as older
// structures stored their menus, style sheets, picture libraries, users,
// web folders and transfer preferences.
#pragma once

#include "platform/core/VTypes.h"

namespace ovak {

class VValueBag;

// Reads ioObject from the whole of inHandle's bytes; a null handle gives
// VE_INVALID_PARAMETER, bytes that are not the object's stream form the
// reader's error.
template <class T>
[[nodiscard]] VError StreamFromHandle(T& ioObject, char** inHandle);
// Writes inObject into ioHandle (resized to the stream's bytes); a null
// handle gives VE_INVALID_PARAMETER.
template <class T>
[[nodiscard]] VError StreamToHandle(const T& inObject, char** ioHandle);

template <>
[[nodiscard]] VError StreamFromHandle<VValueBag>(VValueBag& ioObject, char** inHandle);
template <>
[[nodiscard]] VError StreamToHandle<VValueBag>(const VValueBag& inObject, char** ioHandle);

}   // namespace ovak
