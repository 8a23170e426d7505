// NTLM challenge responses (the LM and the NT response of NTLM version 1)
// for servers that ask a client to prove a password without sending it.
// DES and MD4 come from OpenSSL's legacy provider, loaded into a library
// context of this class only, so nothing else of the process gains them.
// Thread rule: one task at a time per object.
#pragma once

#include <cstddef>
#include <cstdint>

struct ossl_lib_ctx_st;

namespace ovak {

class VNtlm {
public:
    static constexpr size_t kChallengeSize = 8;
    static constexpr size_t kResponseSize = 24;

    VNtlm();
    ~VNtlm();
    VNtlm(const VNtlm&) = delete;
    VNtlm& operator=(const VNtlm&) = delete;

    // False when the legacy provider cannot be loaded.
    bool IsUsable() const { return fContext != nullptr; }
    // The password as UTF-8 bytes. The LM response takes its first 14
    // bytes with ASCII letters in upper case; the NT response hashes its
    // UTF-16 little-endian form. False (the response zeroed) on failure.
    [[nodiscard]] bool LmResponse(const uint8_t* inPassword, size_t inLength, const uint8_t* inChallenge,
                                  uint8_t* outResponse) const;
    [[nodiscard]] bool NtResponse(const uint8_t* inPassword, size_t inLength, const uint8_t* inChallenge,
                                  uint8_t* outResponse) const;

private:
    // The 24-byte response of a 16-byte hash to the challenge.
    bool _Respond(const uint8_t* inHash, const uint8_t* inChallenge, uint8_t* outResponse) const;
    // One DES block with a key of 7 bytes (spread to 8 with parity bits).
    bool _DES(const uint8_t* inKey7, const uint8_t* inBlock, uint8_t* outBlock) const;

    ossl_lib_ctx_st* fContext = nullptr;
    void* fLegacy = nullptr;   // the providers loaded into fContext
    void* fDefault = nullptr;
};

}   // namespace ovak
