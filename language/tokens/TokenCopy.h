// Copying one language token between its stored form (`champoper`, as the
// formula readers give it) and its runtime form (`champoper_runtime`, the
// 272-byte operand record the interpreter binds to command parameters).
// Only the bytes that a token's kind gives meaning to are copied.
// Thread rule: re-entrant, no state.
#pragma once

#include <cstddef>
#include <cstdint>

#include "values/tokens/TokenFormat.h"

struct vardef;

#pragma pack(push, 1)
// A runtime operand. By kind: `xcritere` (3) field number at +2, table at +4,
// path count at +6 and the path after it; `variab` (9) a name of at most 31
// bytes at +2, element index at +34, variable kind at +38, context at +40;
// `tokenVariable` (42) variable kind at +2, first index at +4, second index
// at +8, context at +12, name at +16; `operation` and `parametre` as stored.
struct champoper_runtime {
    uint8_t kind;
    uint8_t flag;   // 4: an intermediate result the callee may take over
    uint8_t payload[270];
};
#pragma pack(pop)
static_assert(sizeof(champoper_runtime) == 272, "a runtime operand is 272 bytes");

// Stored to stored: kind, sub-kind and what the kind carries.
void CopyChampOper(const champoper* inSource, champoper* outTarget);
// Stored to runtime: fields, operators and parameters as stored; variables
// (kinds 9, 26, 35) become `tokenVariable` with the definition's indexes and
// scope and the given context value; any other kind keeps only its kind.
void CopyChampOper(const champoper* inSource, champoper_runtime* outTarget, const vardef* inDefinition,
                   int32_t inValue);
// Runtime to runtime: a `variab` name longer than 31 bytes is cut to 31.
void CopyChampOper(const champoper_runtime* inSource, champoper_runtime* outTarget);
