// Password hashes: what HashGenerate makes is a bcrypt hash that libxcrypt's
// own crypt() reproduces from the password; options pick the cost, bad
// options make nothing; HashVerify takes the right password only and
// refuses texts that are not bcrypt hashes (other crypt schemes included).
#include <gtest/gtest.h>

#include <crypt.h>

#include <string>

#include "platform/core/VJSONImporter.h"
#include "platform/core/VJSONValue.h"
#include "platform/core/VPasswordHash.h"

using namespace ovak;

namespace {

VRefPtr<VJSONObject> Options(const char* inJSON)
{
    VJSONValue value;
    EXPECT_EQ(VJSONImporter::ParseString(VString(inJSON), value), VE_OK);
    return VRefPtr<VJSONObject>(value.GetObject());
}

TEST(PasswordHash, BcryptHashesAreWhatCryptComputesFromThePassword)
{
    for (const char* password : {"secret", "", "pässwörd ✓", "a long password of more than a few words"}) {
        SCOPED_TRACE(password);
        VString hash;
        ASSERT_TRUE(HashGenerate(VString(password), nullptr, hash));
        const std::string text = hash.ToStdString();
        EXPECT_EQ(text.substr(0, 7), "$2b$10$");
        EXPECT_EQ(text.size(), 60u);
        // crypt() with the hash as its setting gives the same hash back.
        const char* again = crypt(password, text.c_str());
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(std::string(again), text);
        EXPECT_TRUE(HashVerify(VString(password), hash));
        EXPECT_FALSE(HashVerify(VString((std::string(password) + "x").c_str()), hash));
    }
    // Two hashes of one password differ by their salt.
    VString a, b;
    ASSERT_TRUE(HashGenerate(VString("same"), nullptr, a));
    ASSERT_TRUE(HashGenerate(VString("same"), nullptr, b));
    EXPECT_NE(a.ToStdString(), b.ToStdString());
}

TEST(PasswordHash, OptionsChooseTheCostAndBadOnesMakeNothing)
{
    VString hash;
    ASSERT_TRUE(HashGenerate(VString("pw"), Options(R"({"algorithm":"bcrypt","cost":4})").Get(), hash));
    EXPECT_EQ(hash.ToStdString().substr(0, 7), "$2b$04$");
    ASSERT_TRUE(HashGenerate(VString("pw"), Options(R"({"cost":5})").Get(), hash));
    EXPECT_EQ(hash.ToStdString().substr(0, 7), "$2b$05$");
    for (const char* bad : {R"({"algorithm":"md5"})", R"({"cost":3})", R"({"cost":32})", R"({"cost":4.5})"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(HashGenerate(VString("pw"), Options(bad).Get(), hash));
        EXPECT_TRUE(hash.IsEmpty());
    }
}

TEST(PasswordHash, VerifyRefusesWhatIsNotABcryptHash)
{
    // A SHA-512 crypt hash and a DES one of "pw": valid crypt() settings,
    // but not hashes this system makes.
    const std::string sha512 = crypt("pw", "$6$saltsalt$");
    const std::string des = crypt("pw", "ab");
    for (const std::string& text : {sha512, des, std::string(), std::string("*0"), std::string("$2b$10$short")}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(HashVerify(VString("pw"), VString(text.c_str())));
    }
}

}   // namespace
