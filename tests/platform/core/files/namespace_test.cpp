// File-system namespaces: resolving "/NAME/rest" texts in their roots,
// parents, relative texts, read-only roots and every way out refused.
#include <gtest/gtest.h>

#include "files_fixture.h"
#include "platform/core/VFile.h"
#include "platform/core/VFileError.h"
#include "platform/core/VFileSystem.h"

namespace ovak {
namespace {

using testing::S;

// Sets up a child namespace with a parent behind it. PACKAGE and PROJECT belong to the child, DATA
// only to the parent, and the PROJECT root lies within the PACKAGE root, so the same file can be
// reached by two names with different rules.
class NamespaceTest : public testing::TempFolderTest {
protected:
    void SetUp() override
    {
        // The base must run first, since it makes the temporary folder that MakeDir and Path build
        // on.
        TempFolderTest::SetUp();
        MakeDir("pkg");
        MakeDir("pkg/Project");
        MakeDir("pkg/Data");
        MakeDir("secret");
        WriteFile("secret/key");
        // This link sits inside both PROJECT and PACKAGE but leads to secret, which no root
        // covers.
        ASSERT_EQ(::symlink(P("secret").c_str(), P("pkg/Project/out").c_str()), 0);
        fApp = AdoptRef(new VFileSystemNamespace());
        ASSERT_TRUE(fApp->RegisterFileSystem(AdoptRef(VFileSystem::Create(VString("DATA"), Path("pkg/Data/")))));
        fNS = AdoptRef(new VFileSystemNamespace(fApp));
        ASSERT_TRUE(fNS->RegisterFileSystem(AdoptRef(VFileSystem::Create(VString("PACKAGE"), Path("pkg/")))));
        // The root is given without a closing slash, yet it is treated as a folder: "/PROJECT"
        // resolves to pkg/Project/ below.
        ASSERT_TRUE(fNS->RegisterFileSystem(
            AdoptRef(VFileSystem::Create(VString("PROJECT"), Path("pkg/Project"), eFSAccess_ReadOnly))));
    }
    VRefPtr<VFileSystemNamespace> fApp, fNS;
};

TEST_F(NamespaceTest, ResolvesTextsInsideTheirRoots)
{
    struct Case {
        const char* fText;
        uint32_t fOptions;
        const char* fResult;   // relative to the temporary folder; "" for none
    };
    // The part after the name is normalised within its root: Data/../Project/./f goes into Data,
    // back up, then into Project, giving Project/f.
    const Case cases[] = {
        {"/PACKAGE/Project/x.8ZProject", FSN_LookInParents, "pkg/Project/x.8ZProject"},
        {"/PROJECT/Sources/", FSN_LookInParents, "pkg/Project/Sources/"},
        {"/PROJECT", FSN_LookInParents, "pkg/Project/"},
        {"/PACKAGE/Data/../Project/./f", FSN_LookInParents, "pkg/Project/f"},
        {"/DATA/data.8ZD", FSN_LookInParents, "pkg/Data/data.8ZD"},   // from the parent
        {"/DATA/data.8ZD", FSN_Default, ""},                           // parents not asked
        {"/NOPE/x", FSN_LookInParents, ""},
        {"/project/x", FSN_LookInParents, ""},                         // names compare exactly
        {"relative/x", FSN_LookInParents, ""},
    };
    for (const Case& c : cases) {
        VFilePath path;
        VRefPtr<VFileSystem> fs = AdoptRef(fNS->ParsePathWithFileSystem(VString(c.fText), path, c.fOptions));
        // An empty result text means refusal. In that case the path must come back empty and no
        // file system may be returned.
        std::string expected = *c.fResult ? P(c.fResult) : "";
        EXPECT_EQ(S(path.GetPath()), expected) << c.fText;
        EXPECT_EQ(bool(fs), *c.fResult != 0) << c.fText;
    }
}

TEST_F(NamespaceTest, EscapesAreRefused)
{
    // The second text shows that the named root is what counts. From PROJECT, a/.. returns to the
    // root and the next .. leaves it for pkg/Data/x, which PACKAGE alone would have allowed.
    const char* escapes[] = {
        "/PROJECT/../../secret/key",
        "/PROJECT/a/../../Data/x",      // leaves PROJECT even though it stays in PACKAGE
        "/PACKAGE/..",
        "/PROJECT/out/key",             // a link inside the root that points outside
        "/PROJECT//etc/passwd",
    };
    for (const char* text : escapes) {
        // Cleared for each text, so that the error found below belongs to this one and not to an
        // earlier round.
        VErrorContext::Current().Clear();
        VFilePath path;
        VRefPtr<VFileSystem> fs = AdoptRef(fNS->ParsePathWithFileSystem(VString(text), path));
        EXPECT_FALSE(fs) << text;
        EXPECT_FALSE(path.IsValid()) << text;
        EXPECT_TRUE(VErrorContext::Current().Contains(VE_PATH_OUTSIDE_ROOT)) << text;
        EXPECT_EQ(fNS->RetainFile(VString(text)), nullptr) << text;
    }
}

TEST_F(NamespaceTest, RetainingFilesAndFolders)
{
    VRefPtr<VFile> file = AdoptRef(fNS->RetainFile(VString("/PROJECT/Sources/catalog.json")));
    ASSERT_TRUE(file);
    EXPECT_EQ(S(file->GetPath().GetPath()), P("pkg/Project/Sources/catalog.json"));
    EXPECT_EQ(fNS->RetainFile(VString("/PROJECT/Sources/")), nullptr);   // a folder is no file

    VRefPtr<VFolder> project = AdoptRef(fNS->RetainFolder(VString("/PROJECT")));
    ASSERT_TRUE(project);
    // The base folder gives the relative text its starting point, and neither the file nor its
    // folders need to exist.
    VRefPtr<VFile> rel = AdoptRef(fNS->RetainFile(VString("Forms/f/form.8ZForm"), project));
    ASSERT_TRUE(rel);
    EXPECT_EQ(S(rel->GetPath().GetPath()), P("pkg/Project/Forms/f/form.8ZForm"));
    // A relative text stays inside the file system of its folder.
    EXPECT_EQ(fNS->RetainFile(VString("../Data/x"), project), nullptr);
    // Options given here replace the default ones. FSN_LookInParents alone does not permit
    // relative texts, although the same kind of text worked above.
    EXPECT_EQ(fNS->RetainFile(VString("Forms/x"), project, FSN_LookInParents), nullptr);   // relative not allowed

    // Full POSIX paths only when asked for.
    EXPECT_EQ(fNS->RetainFile(VString("/etc/hosts")), nullptr);
    VRefPtr<VFile> full = AdoptRef(fNS->RetainFile(VString("/etc/hosts"), nullptr, FSN_AllowFullPaths));
    ASSERT_TRUE(full);
    EXPECT_EQ(S(full->GetPath().GetPath()), "/etc/hosts");
}

TEST_F(NamespaceTest, ReadOnlyRootsAndRegistration)
{
    VFilePath out;
    // Only PROJECT was registered as read-only, so asking for write access fails there and works
    // for PACKAGE.
    EXPECT_FALSE(fNS->ResolvePath(VString("/PROJECT/x"), nullptr, FSN_ForWriting, out));
    EXPECT_TRUE(fNS->ResolvePath(VString("/PACKAGE/x"), nullptr, FSN_ForWriting, out));
    VRefPtr<VFileSystem> project = AdoptRef(fNS->RetainFileSystem(VString("PROJECT")));
    ASSERT_TRUE(project);
    EXPECT_TRUE(project->IsReadOnly());

    // A name already held keeps its file system.
    EXPECT_FALSE(fNS->RegisterFileSystem(AdoptRef(VFileSystem::Create(VString("PROJECT"), Path("secret/")))));
    VRefPtr<VFileSystem> still = AdoptRef(fNS->RetainFileSystem(VString("PROJECT")));
    // Comparing the pointers proves that the refused registration left the very same object in
    // place, not an equal one.
    EXPECT_EQ(still.Get(), project.Get());
    // A child may hide a parent's root under its own.
    EXPECT_TRUE(fNS->RegisterFileSystem(AdoptRef(VFileSystem::Create(VString("DATA"), Path("pkg/Project/")))));
    VRefPtr<VFileSystem> data = AdoptRef(fNS->RetainFileSystem(VString("DATA")));
    EXPECT_EQ(S(data->GetRoot().GetPath()), P("pkg/Project/"));
    // Removing the child's DATA uncovers the parent's again, so the next lookup gives pkg/Data/.
    // The default lookup by name therefore reaches the parent.
    fNS->UnregisterFileSystem(VString("DATA"));
    data = AdoptRef(fNS->RetainFileSystem(VString("DATA")));
    EXPECT_EQ(S(data->GetRoot().GetPath()), P("pkg/Data/"));
    // The slash ends the name in texts such as "/NAME/rest", so a name that contains one could not
    // be looked up.
    EXPECT_EQ(VFileSystem::Create(VString("BAD/NAME"), Path("pkg/")), nullptr);
}

}  // namespace
}  // namespace ovak
