// What the run-time records of binary forms' objects are given: the viewer
// a web area shows in, by the engine it asks for and the viewers a machine
// has, the variable of an object hosting a view by its kind byte, and the
// signatures of picture records.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "forms/binary/VIFFObjectChunks.h"
#include "forms/records/VFormRecords.h"
#include "platform/mac/IFFChunks.h"
#include "tests/forms/support/BinaryFormChunks.h"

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

TEST(FrameChunks, TheVariableKindGivesTheMarkerAndOthersReadAsProcess)
{
    struct Case {
        int kind;
        const char* name;
        const char* full;
    };
    const Case cases[] = {
        {1, "aList", "aList"}, {2, "aList", "<>aList"}, {0, "aList", "aList"}, {10, "v", "v"}, {2, "", "<>"}};
    for (bool big : {false, true})
        for (const Case& c : cases) {
            gridtest::Writer w{big, {}};
            binaryformtest::Bounds(w, 1, 2, 30, 40);
            binaryformtest::PString(w, "Frame");
            w.N(9, 2);   // any look but 7 is the screen look
            w.N(3, 2);
            w.N(5, 1);
            w.N(4, 1);   // layer
            w.Str(c.name);
            w.N(uint8_t(c.kind), 1);
            gridtest::OpenChunk open(big, "WRIT", w);
            ovak::binaryform::FrameChunk chunk;
            ASSERT_EQ(ovak::binaryform::ReadFrameChunk(open.Context(), chunk), kIFFOkay) << c.kind;
            EXPECT_EQ(chunk.kind, c.kind == 2 ? 2 : 1) << c.kind;
            EXPECT_EQ(ovak::binaryform::FrameVariableName(chunk.variable, chunk.kind).ToStdString(), c.full);
            EXPECT_EQ(chunk.frame.look, 6);
            EXPECT_EQ(chunk.frame.appearance, 3);
            EXPECT_EQ(chunk.frame.layer, 4);
            EXPECT_EQ(chunk.frame.bounds.right, 40);
        }
}
