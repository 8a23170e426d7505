// The Digest response a client knowing a password would send (HTTP Digest
// access authentication), for the command that checks a Digest password.
#pragma once

#include <string>

#include "platform/core/VString.h"

namespace ovak {

class VDigestAuthentification {
public:
    static void CalcDigestPasswordForUser(const VString& inUser, const VString& inPassword, const std::string& inRealm,
                                          const std::string& inNonce, const std::string& inURI,
                                          const std::string& inQop, const std::string& inNonceCount,
                                          const std::string& inClientNonce, const std::string& inAlgorithm,
                                          const std::string& inMethod, VString& outResponse);
};

}   // namespace ovak
