// Password hashes over libxcrypt's crypt_gensalt_rn and crypt_rn.
#include "platform/core/VPasswordHash.h"

#include <crypt.h>
#include <openssl/crypto.h>

#include <cstring>
#include <memory>
#include <string>

#include "platform/core/VJSONValue.h"

namespace ovak {

namespace {

constexpr int32_t kMinCost = 4;
constexpr int32_t kMaxCost = 31;

// bcrypt hashes: "$2a$", "$2b$" or "$2y$", two cost digits, '$', 53 more.
bool isBcryptHash(const std::string& inHash)
{
    return inHash.size() == 60 && inHash[0] == '$' && inHash[1] == '2' &&
           (inHash[2] == 'a' || inHash[2] == 'b' || inHash[2] == 'y') && inHash[3] == '$' && inHash[6] == '$';
}

}   // namespace

bool HashGenerate(const VString& inPassword, const VJSONObject* inOptions, VString& outHash)
{
    outHash.Clear();
    VString algorithm("bcrypt");
    double cost = kPasswordHashDefaultCost;
    if (inOptions != nullptr) {
        const VJSONValue a = inOptions->GetProperty(VString("algorithm"));
        if (a.IsString())
            a.GetString(algorithm);
        const VJSONValue c = inOptions->GetProperty(VString("cost"));
        if (c.IsNumber())
            cost = c.GetNumber();
    }
    if (!algorithm.EqualToStringRaw(VString("bcrypt")) || !(cost >= kMinCost && cost <= kMaxCost) ||
        cost != static_cast<double>(static_cast<int32_t>(cost)))
        return false;
    char salt[CRYPT_GENSALT_OUTPUT_SIZE];
    // A null random source: libxcrypt takes the salt from the system.
    if (crypt_gensalt_rn("$2b$", static_cast<unsigned long>(cost), nullptr, 0, salt, sizeof salt) == nullptr)
        return false;
    const std::string password = ToUTF8(inPassword);
    auto data = std::make_unique<crypt_data>();
    std::memset(data.get(), 0, sizeof(crypt_data));
    const char* hash = crypt_rn(password.c_str(), salt, data.get(), static_cast<int>(sizeof(crypt_data)));
    const bool ok = hash != nullptr && hash[0] != '*';
    if (ok)
        outHash.FromUTF8(hash, static_cast<VSize>(std::strlen(hash)));
    OPENSSL_cleanse(data.get(), sizeof(crypt_data));
    return ok;
}

bool HashVerify(const VString& inPassword, const VString& inHash)
{
    const std::string stored = ToUTF8(inHash);
    if (!isBcryptHash(stored))
        return false;
    const std::string password = ToUTF8(inPassword);
    auto data = std::make_unique<crypt_data>();
    std::memset(data.get(), 0, sizeof(crypt_data));
    const char* hash = crypt_rn(password.c_str(), stored.c_str(), data.get(), static_cast<int>(sizeof(crypt_data)));
    const bool ok =
        hash != nullptr && std::strlen(hash) == stored.size() && CRYPTO_memcmp(hash, stored.data(), stored.size()) == 0;
    OPENSSL_cleanse(data.get(), sizeof(crypt_data));
    return ok;
}

}   // namespace ovak
