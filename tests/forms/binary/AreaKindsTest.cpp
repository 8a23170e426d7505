// The viewer a web area of a binary form shows in, by the engine it asks
// for and the viewers a machine has.
#include <gtest/gtest.h>

#include <string>

#include "forms/binary/VIFFObjectChunks.h"

namespace {

bool OnlySystem(const char* inKind) { return std::string(inKind) == "webv"; }
bool OnlyEmbedded(const char* inKind) { return std::string(inKind) == "webc"; }
bool Both(const char*) { return true; }
bool Neither(const char*) { return false; }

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
