// The users-and-groups blocks of older databases: scrambled fixed records in
// two layouts (newer: signature 0xA0A0, user records of 112 bytes and group
// records; older: user records of 96 bytes), their byte-order flipper and
// the scramble keys. Every reader checks counts and records against the
// bytes that remain and never reads past the end.
// Thread rule: stateless functions; any task.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/core/VString.h"

namespace ovak {

class VPreferences;

// The byte layout of the blocks, named once.
namespace PA8ZLegacy {
constexpr uint16_t kSignature = 0xA0A0;
constexpr int32_t kDeletedSlot = -4444;
constexpr size_t kNewerHeader = 6, kOlderHeader = 4;
constexpr size_t kUserRecord = 112, kOldUserRecord = 96;
constexpr size_t kGroupHeader = 38;
// Newer user record: marker, name, password, start-up method, (16 unread),
// use count, day, month, year, default owner.
constexpr size_t kMarker = 0, kName = 4, kPassword = 36, kMethod = 52, kUseCount = 100, kDate = 102, kOwner = 108;
constexpr size_t kNameSize = 32, kPasswordSize = 16, kMethodSize = 32;
// Older user record.
constexpr size_t kOldUseCount = 84, kOldDate = 86, kOldOwner = 92;
// Group record: member count, name, member count again, owner, members.
constexpr size_t kGroupCount = 0, kGroupName = 2, kGroupCount2 = 34, kGroupOwner = 36, kGroupMembers = 38;
}   // namespace PA8ZLegacy

// A scramble key: bytes combined by exclusive-or, byte i with key byte
// (i mod length); an empty key scrambles nothing.
using VScrambleKey = std::vector<uint8_t>;
// The two keys of the settings (hexadecimal text), or their defaults.
void sec_GetScrambleKeys(const VPreferences* inSettings, VScrambleKey& outBlockKey, VScrambleKey& outPasswordKey);
VScrambleKey sec_KeyFromHex(const VString& inHex);
void sec_Scramble(uint8_t* ioData, size_t inSize, const VScrambleKey& inKey);

// Flips a block between big-endian storage (inFromForeign: it arrives so)
// and native order, in place; it always leaves scrambled with the block
// key. False when its records are inconsistent (the records that fit are
// still flipped), and then the resources layer's byte-swap error flag is
// set; blocks shorter than 6 bytes are left alone.
[[nodiscard]] bool SwapPA8Z_60(bool inFromForeign, size_t inSize, uint8_t* ioData, const VScrambleKey& inBlockKey);
// The same flipper as the resources layer calls it for type "PA8Z" (its
// converter of that type, installed at start-up), with the block key of
// the settings' default: a store's conversion knows no database. Always
// true (the type is handled); a failure shows in the byte-swap error flag.
bool SwapPA8ZResource(bool inToNative, int32_t inSize, void* ioData);

// One legacy user or group as read from a native-order, unscrambled block.
struct VLegacyUser {
    int32_t fPosition = 0;   // from 1
    VString fName;
    VString fPassword;   // clear; becomes a digest when stored
    VString fStartupMethod;
    int32_t fUseCount = 0;
    int32_t fDay = 0, fMonth = 0, fYear = 0;
    int32_t fDefaultOwner = 0;
};
struct VLegacyGroup {
    int32_t fPosition = 0;
    VString fName;
    int32_t fOwner = 0;
    std::vector<int32_t> fMembers;
};
// Reads an unscrambled native-order block: the users (deleted slots left
// out, positions kept) and, in the newer layout, the groups. Records that
// do not fit in the block end the reading.
void sec_ReadLegacyBlock(const uint8_t* inData, size_t inSize, const VScrambleKey& inPasswordKey,
                         std::vector<VLegacyUser>& outUsers, std::vector<VLegacyGroup>& outGroups);

}   // namespace ovak
