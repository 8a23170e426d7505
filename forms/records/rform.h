// rform: the legacy form record of 282 bytes that a form descriptor copies.
// A JSON form fills only the fields named here; every other byte is zero.
// Thread rule: a plain value.
#pragma once

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
struct rform {
    uint8_t name[32];            // Pascal string, legacy 8-bit encoding, at most 31 bytes
    int32_t formID;              // 32
    int32_t methodID;            // 36
    int32_t menuBar;             // 40: minus the menu bar's ID, 0 none
    uint8_t filler44[44];
    int16_t destination;         // 88: 0 none, 1 detail screen, 2 list screen, 3 detail printer, 4 list printer
    uint8_t listHiliteMode;      // 90
    uint8_t filler91[130];
    uint8_t trashed;             // 221
    uint8_t filler222;
    uint8_t shared;              // 223
    uint8_t filler224[4];
    int32_t breakCount;          // 228
    int32_t extraHeaderCount;    // 232
    int16_t markers[23];         // 236: footer, first header, body, breaks 1..10, headers 2..11
};
#pragma pack(pop)

static_assert(sizeof(rform) == 282, "the form record is 282 bytes");
static_assert(offsetof(rform, formID) == 32 && offsetof(rform, methodID) == 36 && offsetof(rform, menuBar) == 40 &&
                  offsetof(rform, destination) == 88 && offsetof(rform, listHiliteMode) == 90 &&
                  offsetof(rform, trashed) == 221 && offsetof(rform, shared) == 223 &&
                  offsetof(rform, breakCount) == 228 && offsetof(rform, extraHeaderCount) == 232 &&
                  offsetof(rform, markers) == 236,
              "the form record keeps its offsets");

// Marker slots.
enum : int {
    kMarker_Footer = 0,
    kMarker_Header = 1,
    kMarker_Body = 2,
    kMarker_FirstBreak = 3,       // 3 .. 12
    kMarker_FirstExtraHeader = 13 // 13 .. 22
};
