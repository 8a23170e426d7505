// The data-entry attributes record `saisieatt` of entry form objects (fields
// and variables): choice, required and excluded lists by number or as inline
// trees, bounds, scroll bars and entry flags. Its first 36 bytes are also the
// stored attributes chunk of binary forms, so the layout is fixed.
// Thread rule: a record belongs to the form object that holds it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ovak {
class VTree;
}

#pragma pack(push, 1)
// A bound: kind 1 real (double), 4 date (day, month, year as int16),
// 11 time (double seconds), 5 none.
struct borne {
    uint8_t kind;
    uint8_t filler;
    uint8_t value[10];
};

struct saisieatt {
    int16_t choiceList;          // -1 none
    uint8_t hasChoiceList;       // 0: the choice-list number is ignored
    uint8_t spellCheck;
    int16_t requiredList;        // -1 none
    uint8_t editorFlag;
    uint8_t verticalScrollBar;   // 0 hidden, 1 visible, 2 automatic
    int16_t excludedList;        // -1 none
    borne maximum;
    borne minimum;
    uint8_t enterable;
    uint8_t filler35;
    uint8_t horizontalScrollBar;
    uint8_t multipleSelection;
    uint8_t filler38[2];
    int32_t choiceSaveMode;
    uint8_t automaticInsertion;
    uint8_t deletionAllowed;
    uint8_t filler46[2];
    ovak::VTree* choiceTree;     // the three trees are owned by the record
    ovak::VTree* requiredTree;
    ovak::VTree* excludedTree;
};
#pragma pack(pop)
static_assert(sizeof(saisieatt) == 72, "the data-entry attributes record is 72 bytes");
static_assert(offsetof(saisieatt, maximum) == 10 && offsetof(saisieatt, enterable) == 34 &&
                  offsetof(saisieatt, choiceSaveMode) == 40 && offsetof(saisieatt, choiceTree) == 48,
              "the stored part of the record keeps its offsets");

constexpr uint8_t kBorneNone = 5;

// A new record with the defaults, or null when memory is short.
saisieatt** newsatt();
// A copy of a record with its trees copied deeply; null for a null record
// or when memory is short.
saisieatt** newsatt(saisieatt** inRecord);
// Releases the trees, frees the record and clears the caller's handle (a
// null record is accepted); sets erreure.
void delsatt(saisieatt*** ioRecord);
// As delsatt, but only when the record holds nothing but defaults (the
// entry, bound, list and scroll-bar fields); the flag is not used.
void delchecksatt(saisieatt*** ioRecord, bool inUnused);
