// fuzz-libs: security prefs project platform_mac platform_core toolbox
// Flips arbitrary bytes as a legacy users-and-groups block in both byte
// orders and reads its records: never past the end, whatever the counts,
// name lengths and member counts claim.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "security/VSecurityLegacy.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    ovak::VScrambleKey blockKey, passwordKey;
    ovak::sec_GetScrambleKeys(nullptr, blockKey, passwordKey);
    std::vector<uint8_t> bytes(data, data + size);
    (void)ovak::SwapPA8Z_60(true, bytes.size(), bytes.data(), blockKey);
    (void)ovak::SwapPA8Z_60(false, bytes.size(), bytes.data(), blockKey);
    ovak::sec_Scramble(bytes.data(), bytes.size(), blockKey);
    std::vector<ovak::VLegacyUser> users;
    std::vector<ovak::VLegacyGroup> groups;
    ovak::sec_ReadLegacyBlock(bytes.data(), bytes.size(), passwordKey, users, groups);
    ovak::sec_ReadLegacyBlock(data, size, passwordKey, users, groups);
    return 0;
}
