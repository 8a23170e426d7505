// Password hashes for storage: generating a salted hash of a password and
// checking a password against one. The one algorithm is "bcrypt" (libxcrypt),
// whose "cost" is the base-2 logarithm of its rounds (4 to 31, 10 by
// default); the hash text is the usual "$2b$<cost>$<salt and digest>" form,
// which any bcrypt implementation reads.
// Thread rule: stateless; any task.
#pragma once

#include "platform/core/VString.h"

namespace ovak {

class VJSONObject;

constexpr int32_t kPasswordHashDefaultCost = 10;

// Options: "algorithm" (only "bcrypt"; absent: "bcrypt") and "cost" (absent:
// 10). False, with an empty hash, for another algorithm, a cost out of range,
// or when no random salt can be had.
[[nodiscard]] bool HashGenerate(const VString& inPassword, const VJSONObject* inOptions, VString& outHash);
// True when the hash is a bcrypt hash of the password (compared in constant
// time); any other text, or a hash of another algorithm, is false.
[[nodiscard]] bool HashVerify(const VString& inPassword, const VString& inHash);

}   // namespace ovak
