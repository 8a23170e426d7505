// The database parameters block: the pseudo-resource "PR8Z" of a structure
// (ID 0 the live block, ID 1 its previous version), its layout as far as the
// application reads or writes it, and the alerts of its check. The block is
// read and written by V8ZDatabase (ReloadParam, _CheckPR8Z, _WriteParam,
// BeginEditParam / EndEditParam, StParamEdit); multi-byte fields are in the
// machine's order. Thread rule: edits are serialised by the database's
// parameters edit lock; readers read the block in place between edits.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/VTypes.h"

namespace ovak {

class V8ZDatabase;

constexpr uint32_t kParamResourceType = FourCC("PR8Z");
constexpr int32_t kParamLiveID = 0;
constexpr int32_t kParamPreviousID = 1;
constexpr int16_t kParamSignature = 4444;
constexpr size_t kParamHeaderSize = 94;
constexpr size_t kParamTableEntrySize = 24;
// The structure version written by this application; above 22 the object
// syntax is accepted by default.
constexpr int32_t kParamCurrentStructureVersion = 25;
// The structure versions a structure opened beside the host (a component or
// a library) may have.
constexpr int32_t kParamOldestReadableVersion = 17;
constexpr int32_t kParamNewestReadableVersion = 25;
constexpr uint8_t kFormIDsRepaired = 2;

// Offsets of the fields the application reads or writes.
enum : size_t {
    kParamOffset_Signature = 0,             // int16
    kParamOffset_TableCount = 2,            // int16
    kParamOffset_StructureVersion = 4,      // int32
    kParamOffset_CreationVersion = 8,       // int32
    kParamOffset_ProjectFormList = 16,      // int32
    kParamOffset_TallFormTitles = 64,       // byte
    kParamOffset_FormIDsRepaired = 87,      // byte, kFormIDsRepaired once the form lists' form 1 was repaired
    kParamEntryOffset_TriggerMethod = 16,   // int32, in a table entry
    kParamEntryOffset_FormList = 20,        // int32, in a table entry
};

// A block is valid when it holds the header (more than 93 bytes) and
// carries the signature 4444.
bool db_IsValidParamBlock(const uint8_t* inBytes, size_t inSize);
bool db_IsValidParamBlock(const std::vector<uint8_t>& inBlock);
// A new block of the current version with inTables empty table entries.
std::vector<uint8_t> db_NewParamBlock(int16_t inTables);
// Typed access to the block (0 / false when the field lies outside it).
int16_t db_GetParamWord(const std::vector<uint8_t>& inBlock, size_t inOffset);
int32_t db_GetParamLong(const std::vector<uint8_t>& inBlock, size_t inOffset);
[[nodiscard]] bool db_SetParamLong(std::vector<uint8_t>& ioBlock, size_t inOffset, int32_t inValue);
// Offset of the entry of table n (1 to the table count), or 0 when the
// block has no entry for it.
size_t db_GetParamTableEntryOffset(const std::vector<uint8_t>& inBlock, int16_t inTable);
// Reads a database's stored block (ID 0 of its first container) whether or
// not its structure may be written, and checks it (_CheckPR8Z); false when
// it is missing and cannot be repaired.
[[nodiscard]] bool db_ReadStoredParam(V8ZDatabase& ioDatabase);

namespace dbparam_detail {
// The three alerts and the one question of the parameters check go through
// hooks: a headless run logs the alerts and answers no (it never waits for
// input); tests install their own.
using AlertProc = void (*)(const std::string& inText);
using AskProc = bool (*)(const std::string& inText, const std::string& inQuestion);
void SetAlertProcs(AlertProc inAlert, AskProc inAsk);   // null restores the defaults
void ShowAlert(const std::string& inText);
bool Ask(const std::string& inText, const std::string& inQuestion);

extern const char* const kAlertDamagedInMemory;
extern const char* const kAlertNoPreviousVersion;
extern const char* const kAlertBothDamaged;
extern const char* const kAskDamaged;
extern const char* const kAskUsePrevious;
}  // namespace dbparam_detail

}  // namespace ovak
