// The description of a language variable that the interpreter hands to
// token writers and data sources: element indexes, scope and name.
// Plain data; no locks.
#pragma once

#include <cstdint>

#pragma pack(push, 1)
struct vardef {
    int32_t index1;     // element index, -1 for the whole variable
    int32_t index2;     // second index, -1 when none
    uint8_t scope;      // 0 local, 1 process, 2 interprocess
    uint8_t flags;
    unsigned char name[256];   // length byte and the name's bytes
};
#pragma pack(pop)
