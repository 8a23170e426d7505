// The column menu of list boxes in both form editors: the contextual menu
// "LayoutGridContextualMenu" that a secondary click on a column, header or
// footer of a list box being edited shows, and the frame message each of
// its commands sends to the list box.
#pragma once

#include <cstdint>

#include "platform/core/VString.h"

namespace ovak {

inline constexpr const char* kGridColumnMenuName = "LayoutGridContextualMenu";

// Registers the menu under its name unless the application has its own.
void RegisterGridColumnMenu();
// The frame message of a command of the menu (compared without case); 0
// for a command that sends none.
int32_t GridColumnMenuMessage(const VString& inCommand);

}   // namespace ovak
