// What the run-time records of binary forms' objects are given: the viewer
// a web area shows in, by the engine it asks for and the viewers a machine
// has, and the signatures of picture records.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "forms/binary/VIFFObjectChunks.h"
#include "forms/records/VFormRecords.h"

namespace {

bool OnlySystem(const char* inKind) { return std::string(inKind) == "webv"; }
bool OnlyEmbedded(const char* inKind) { return std::string(inKind) == "webc"; }
bool Both(const char*) { return true; }
bool Neither(const char*) { return false; }

int32_t NegativeSeed() { return -41; }
int32_t ZeroSeed() { return 0; }
int32_t LastSeed() { return INT32_MAX; }

}   // namespace

TEST(WebAreaKinds, TheEngineAskedForWhenPresentElseTheOneThere)
{
    struct Case {
        int32_t engine;
        bool (*available)(const char*);
        const char* kind;
    };
    const Case cases[] = {
        {1, OnlySystem, "!webv"}, {0, OnlySystem, "!webv"}, {1, OnlyEmbedded, "!webc"}, {0, OnlyEmbedded, "!webc"},
        {1, Both, "!webc"},       {0, Both, "!webv"},       {1, Neither, "!webv"},      {0, Neither, "!webv"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ovak::binaryform::WebAreaKind(c.engine, c.available).ToStdString(), c.kind) << c.engine;
    // This machine's viewer is the system one.
    EXPECT_EQ(ovak::binaryform::WebAreaKind(1).ToStdString(), "!webv");
}

TEST(PictureSignatures, ConsecutiveFromAPositiveStart)
{
    SetPictSignatureRandomSource(NegativeSeed);
    EXPECT_EQ(GetPictSignature(), 41);
    EXPECT_EQ(GetPictSignature(), 42);
    SetPictSignatureRandomSource(ZeroSeed);
    EXPECT_EQ(GetPictSignature(), 1) << "0 is no signature";
    EXPECT_EQ(GetPictSignature(), 2);
    SetPictSignatureRandomSource(LastSeed);
    EXPECT_EQ(GetPictSignature(), INT32_MAX);
    EXPECT_EQ(GetPictSignature(), 1) << "past the largest the count starts again";
    SetPictSignatureRandomSource(nullptr);
    const int32_t first = GetPictSignature();
    EXPECT_GT(first, 0);
    EXPECT_EQ(GetPictSignature(), first == INT32_MAX ? 1 : first + 1);
}
