// "$ref" file references resolved through a file-system namespace: named
// roots, texts relative to the document's folder, and every way out of the
// roots refused while the document keeps the reference.
#include <gtest/gtest.h>

#include "files_fixture.h"
#include "platform/core/VFileSystem.h"
#include "platform/core/VJSONImporter.h"
#include "platform/core/VJSONValidator.h"
#include "platform/core/VJSONWriter.h"

namespace ovak {
namespace {

using testing::S;

class JSONRefTest : public testing::TempFolderTest {
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        MakeDir("proj");
        MakeDir("proj/Forms");
        MakeDir("proj/Forms/f");
        MakeDir("proj/Shared");
        MakeDir("res");
        MakeDir("outside");
        WriteFile("proj/Shared/parts.json", R"({"btn":{"type":"button","width":80}})");
        WriteFile("proj/Forms/f/local.json", R"({"text":"here"})");
        WriteFile("res/tips.json", R"({"tip":"from resources"})");
        WriteFile("outside/secret.json", R"({"secret":1})");
        ASSERT_EQ(::symlink(P("outside").c_str(), P("proj/Forms/f/link").c_str()), 0);
        fNS = AdoptRef(new VFileSystemNamespace());
        ASSERT_TRUE(fNS->RegisterFileSystem(AdoptRef(VFileSystem::Create(VString("PROJECT"), Path("proj/")))));
        ASSERT_TRUE(fNS->RegisterFileSystem(AdoptRef(VFileSystem::Create(VString("RESOURCES"), Path("res/")))));
    }

    // Resolves a document with one "$ref" under "x" from the form folder and
    // gives "x" back as text.
    std::string ResolveOne(const std::string& inRef, const std::string& inBase = "proj/Forms/f/")
    {
        VJSONValue doc;
        std::string text = "{\"x\":{\"$ref\":\"" + inRef + "\"}}";
        EXPECT_EQ(VJSONImporter::ParseUTF8(text.data(), text.size(), doc), VE_OK);
        VJSONPointerResolver resolver(doc.GetObject(), Path(inBase), fNS.Get());
        size_t depth = VErrorContext::Current().GetDepth();
        (void)resolver.ResolvePointers(true, false);
        EXPECT_EQ(VErrorContext::Current().GetDepth(), depth) << "the task's error stack is left alone";
        VJSONValue x;
        (void)doc.GetObject()->GetProperty(VString("x"), x);
        VJSONWriter writer;
        VString out;
        EXPECT_EQ(writer.StringifyValue(x, out), VE_OK);
        return S(out);
    }

    VRefPtr<VFileSystemNamespace> fNS;
};

TEST_F(JSONRefTest, ReferencesInsideTheRootsResolve)
{
    EXPECT_EQ(ResolveOne("/PROJECT/Shared/parts.json#/btn"), R"({"type":"button","width":80})");
    EXPECT_EQ(ResolveOne("/RESOURCES/tips.json#/tip"), R"("from resources")");
    EXPECT_EQ(ResolveOne("local.json"), R"({"text":"here"})");
    EXPECT_EQ(ResolveOne("../../Shared/parts.json#/btn/width"), "80");
}

TEST_F(JSONRefTest, ReferencesLeavingTheRootsAreRefused)
{
    const char* refused[] = {
        "../../../outside/secret.json",       // climbs out of PROJECT
        "/PROJECT/../outside/secret.json",    // out of a named root
        "/NOPE/secret.json",                  // a root nobody registered
        "link/secret.json",                   // a link that leaves the root
        "/PROJECT/Shared/",                   // a folder, not a file
        "missing.json",                       // nothing there
    };
    for (const char* ref : refused)
        EXPECT_EQ(ResolveOne(ref), std::string("{\"$ref\":\"") + ref + "\"}") << ref;
    // A base folder inside no root has no root to stay in.
    EXPECT_EQ(ResolveOne("secret.json", "outside/"), R"({"$ref":"secret.json"})");
}

}  // namespace
}  // namespace ovak
