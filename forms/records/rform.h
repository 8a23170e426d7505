// The legacy form record (database/rform.h) as the forms use it: the slots
// of its marker positions.
#pragma once

#include "database/rform.h"

// Marker slots.
enum : int {
    kMarker_Footer = 0,
    kMarker_Header = 1,
    kMarker_Body = 2,
    kMarker_FirstBreak = 3,       // 3 .. 12
    kMarker_FirstExtraHeader = 13 // 13 .. 22
};
