// The enumerations that some preference and settings keys store (as 32-bit
// numbers). Only their storage is fixed here: the meaning of each value
// belongs to the code that reads the setting, which adds its enumerators.
#pragma once

#include <cstdint>

namespace ovak {

enum E8ZStartupMode : int32_t {};
enum E8ZTabbingMode : int32_t {};
enum EStartMode : int32_t {};
// 0 interpreted, 1 compiled: how the database was opened last.
enum ECompilerLastOpeningMode : int32_t {};
// What the mover does with one kind of design object.
enum ActionType : int32_t {};

namespace LayoutObject {
// Which extra description the form editor shows on its objects.
enum ExtraDescriptionShown : int32_t {};
}  // namespace LayoutObject

}  // namespace ovak
