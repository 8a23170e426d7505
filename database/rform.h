// rform: the legacy form record of 282 bytes. The form lists of binary
// databases store one per form ("TF8Z" resources); every form descriptor
// holds a copy, which a JSON form fills in part (every other byte zero).
// Integers are in the machine's byte order once a list is loaded.
// Thread rule: a plain value.
#pragma once

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
struct rform {
    uint8_t name[32];      // Pascal string: length byte (0 to 31), then legacy 8-bit characters
    int32_t formID;        // 32: the form's "FO8Z" number (a project list's identifier)
    int32_t methodID;      // 36: the form method's "CC8Z" number, 0 none
    int32_t menubarID;     // 40: the menu bar; minus its ID for project forms, 0 none
    int32_t leftMargin;    // 44
    int32_t rightMargin;   // 48
    int32_t modifpass;     // 52: access group allowed to change the form, 0 everybody
    int32_t codepass;      // 56: access group allowed to use the form, 0 everybody
    int32_t labelMargin;   // 60
    int32_t helpID;        // 64
    uint8_t unused68[20];
    int16_t formKind;     // 88: project forms: 0 none, 1 detail screen, 2 list screen, 3 detail printer, 4 list printer
    uint8_t hiliteMode;   // 90
    uint8_t typeEchel;    // 91
    uint8_t printRecord[120];   // 92: the legacy print record
    uint8_t showRulers;         // 212: display options of the binary form editor
    uint8_t showMaster;
    uint8_t showGrid;
    uint8_t showTaquets;
    uint8_t showLabels;
    uint8_t showLimits;
    uint8_t showPaper;
    uint8_t showInheritedForm;
    uint8_t hautenbas;   // 220
    uint8_t trashed;     // 221
    uint8_t unused222;
    uint8_t exported;   // 223: published to the host database
    uint8_t unused224[4];
    int32_t breakCount;      // 228
    int32_t headerCount;     // 232: header markers beyond the first
    int16_t lineArray[23];   // 236: footer, first header, body, breaks 1..10, headers 2..11
};
#pragma pack(pop)

static_assert(sizeof(rform) == 282, "the form record is 282 bytes");
static_assert(offsetof(rform, formID) == 32 && offsetof(rform, methodID) == 36 && offsetof(rform, menubarID) == 40 &&
                  offsetof(rform, helpID) == 64 && offsetof(rform, formKind) == 88 &&
                  offsetof(rform, hiliteMode) == 90 && offsetof(rform, printRecord) == 92 &&
                  offsetof(rform, trashed) == 221 && offsetof(rform, exported) == 223 &&
                  offsetof(rform, breakCount) == 228 && offsetof(rform, headerCount) == 232 &&
                  offsetof(rform, lineArray) == 236,
              "the form record keeps its stored layout");
