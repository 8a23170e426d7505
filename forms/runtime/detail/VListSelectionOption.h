// How a click or a key applies to the selection of a list: the list of a
// list form and the rows of a list box take the same three options.
#pragma once

#include <cstdint>

enum EListSelectionOption : int32_t {
    kListSelect_Replace = 0,
    kListSelect_Toggle = 1,
    kListSelect_Extend = 2,
};
