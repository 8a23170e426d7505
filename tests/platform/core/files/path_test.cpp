// Path texts: names, parents, joins, normalisation, relative forms, the ':'
// syntax and the inside-a-root check (lexical and through links).
#include <gtest/gtest.h>

#include "files_fixture.h"
#include "platform/core/VFilePath.h"

namespace ovak {
namespace {

using testing::S;

// These tests work on path text alone and need no temporary folder. A closing slash is what makes
// a path a folder.
TEST(FilePath, PartsOfFileAndFolderPaths)
{
    struct Case {
        const char* fPath;
        bool fValid, fFolder;
        const char* fName;
        const char* fBareName;
        const char* fExtension;
        const char* fParent;
    };
    // The extension starts at the last dot, so archive.tar.gz splits into archive.tar and gz. A
    // leading dot starts no extension, which leaves .profile whole. The root is a valid folder
    // without name or parent, and a relative text is not valid at all.
    const Case cases[] = {
        {"/a/b/c.txt", true, false, "c.txt", "c", "txt", "/a/b/"},
        {"/a/b/", true, true, "b", "b", "", "/a/"},
        {"/a/archive.tar.gz", true, false, "archive.tar.gz", "archive.tar", "gz", "/a/"},
        {"/a/.profile", true, false, ".profile", ".profile", "", "/a/"},
        {"/a/Project.8zbase/", true, true, "Project.8zbase", "Project", "8zbase", "/a/"},
        {"/", true, true, "", "", "", ""},
        {"relative/x", false, false, "", "", "", ""},
        {"", false, false, "", "", "", ""},
    };
    for (const Case& c : cases) {
        VFilePath p{VString(c.fPath)};
        SCOPED_TRACE(c.fPath);
        EXPECT_EQ(p.IsValid(), c.fValid);
        EXPECT_EQ(p.IsFolder(), c.fFolder);
        EXPECT_EQ(p.IsFile(), c.fValid && !c.fFolder);
        VString name, bare, ext;
        p.GetName(name);
        p.GetFileName(bare, false);
        p.GetExtension(ext);
        EXPECT_EQ(S(name), c.fName);
        EXPECT_EQ(S(bare), c.fBareName);
        EXPECT_EQ(S(ext), c.fExtension);
        VFilePath parent;
        // The parent's text is empty exactly when there is no parent, so the same column gives
        // both the expected return value and the expected path.
        EXPECT_EQ(p.GetParent(parent), *c.fParent != 0);
        EXPECT_EQ(S(parent.GetPath()), c.fParent);
    }
}

TEST(FilePath, SubPathsRefuseNamesThatWalk)
{
    VFilePath base{VString("/data/")};
    EXPECT_EQ(S(VFilePath(base).ToSubFolder(VString("x")).ToSubFile(VString("y.json")).GetPath()), "/data/x/y.json");
    // A child name must be a single real name. Anything empty, made of dots or holding a slash
    // gives an invalid path instead of one that leads elsewhere.
    for (const char* bad : {"", ".", "..", "a/b", "../etc"}) {
        EXPECT_FALSE(VFilePath(base).ToSubFile(VString(bad)).IsValid()) << bad;
        EXPECT_FALSE(VFilePath(base).ToSubFolder(VString(bad)).IsValid()) << bad;
    }
    // A file path has no children.
    EXPECT_FALSE(VFilePath(VString("/data/f")).ToSubFile(VString("x")).IsValid());

    VFilePath file{VString("/d/report.txt")};
    // The calls work on copies, so file still ends in .txt for the MatchExtension checks below.
    EXPECT_EQ(S(VFilePath(file).SetExtension(VString("json")).GetPath()), "/d/report.json");
    // An empty extension takes the dot away too. Matching ignores case, and an empty text does not
    // match a file that has an extension.
    EXPECT_EQ(S(VFilePath(file).SetExtension(VString()).GetPath()), "/d/report");
    EXPECT_TRUE(file.MatchExtension(VString("TXT")));
    EXPECT_FALSE(file.MatchExtension(VString("")));
    EXPECT_EQ(S(VFilePath(file).ToFolder().GetPath()), "/d/report.txt/");
    EXPECT_EQ(S(VFilePath(VString("/d/x/")).ToFile().GetPath()), "/d/x");
}

TEST(FilePath, NormalisationAndRelativeJoins)
{
    struct Case {
        const char* fBase;
        const char* fRelative;
        const char* fResult;   // "" for refused
    };
    // Going up stops at the root: from /a/b/ two steps reach / and the other two stay there, so
    // ../../../../x gives /x. A full path replaces the base, and a text ending in .. gives a
    // folder.
    const Case cases[] = {
        {"/a/b/", "c/d.txt", "/a/b/c/d.txt"},
        {"/a/b/", "./c/", "/a/b/c/"},
        {"/a/b/", "../c", "/a/c"},
        {"/a/b/", "../../../../x", "/x"},
        {"/a/b/", "c//d/./e", "/a/b/c/d/e"},
        {"/a/b/", "..", "/a/"},
        {"/a/b/", "/etc/passwd", "/etc/passwd"},
        {"/a/b/", "", "/a/b/"},
        {"/a/b", "c", ""},   // the base is a file
    };
    for (const Case& c : cases) {
        VFilePath p;
        bool ok = p.FromRelativePath(VFilePath(VString(c.fBase)), VString(c.fRelative));
        EXPECT_EQ(ok, *c.fResult != 0) << c.fBase << " + " << c.fRelative;
        EXPECT_EQ(S(p.GetPath()), c.fResult) << c.fBase << " + " << c.fRelative;
    }
    // The doubled slash and the dot vanish and b/.. cancels out, which leaves /a/c/.
    EXPECT_EQ(S(VFilePath(VString("//a/./b/../c/")).Normalize().GetPath()), "/a/c/");
    EXPECT_EQ(S(VFilePath(VString("/..")).Normalize().GetPath()), "/");
}

TEST(FilePath, RelativeTexts)
{
    VFilePath base{VString("/p/Project/")};
    struct Case {
        const char* fPath;
        bool fInside;
        const char* fRelative;    // GetRelativePath, POSIX
        const char* fLegacy;      // GetRelativePath, ':' syntax
        const char* fPosixWalk;   // GetRelativePosixPath
    };
    // Outside the base, GetRelativePath returns false and gives the full path, while
    // GetRelativePosixPath walks up: /q/ is two steps up and then down. Without a closing slash
    // /p/Project is a file next to the base, not the base itself.
    const Case cases[] = {
        {"/p/Project/Sources/m.8zm", true, "Sources/m.8zm", "Sources:m.8zm", "Sources/m.8zm"},
        {"/p/Project/Forms/", true, "Forms/", "Forms:", "Forms/"},
        {"/p/Data/data.8ZD", false, "/p/Data/data.8ZD", "/p/Data/data.8ZD", "../Data/data.8ZD"},
        {"/p/Project", false, "/p/Project", "/p/Project", "../Project"},
        {"/q/", false, "/q/", "/q/", "../../q/"},
    };
    for (const Case& c : cases) {
        VFilePath p{VString(c.fPath)};
        VString rel, legacy, walk;
        EXPECT_EQ(p.GetRelativePath(base, rel), c.fInside) << c.fPath;
        EXPECT_EQ(S(rel), c.fRelative);
        (void)p.GetRelativePath(base, legacy, FPS_LEGACY);
        EXPECT_EQ(S(legacy), c.fLegacy);
        EXPECT_TRUE(p.GetRelativePosixPath(base, walk));
        EXPECT_EQ(S(walk), c.fPosixWalk);
    }
}

TEST(FilePath, LegacySyntaxMapsVolumesToMountPoints)
{
    // Volume names live in a table shared by the whole process, so the entry is removed at the end
    // of the test.
    VFilePath::SetVolumeMountPoint(VString("Disk"), VFilePath(VString("/mnt/disk/")));
    struct Case {
        const char* fLegacy;
        const char* fPosix;   // "" for refused
    };
    // An empty name between two colons goes up one level, so Disk:a::b enters a, leaves it and
    // ends at /mnt/disk/b. A closing colon marks a folder, and a bare volume name is the volume's
    // folder.
    const Case cases[] = {
        {"Disk:Users:me:file.txt", "/mnt/disk/Users/me/file.txt"},
        {"Disk:Users:me:", "/mnt/disk/Users/me/"},
        {"Disk:", "/mnt/disk/"},
        {"Disk", "/mnt/disk/"},
        {"Disk:a::b", "/mnt/disk/b"},
        {"Disk:a/b:c", ""},              // a '/' inside a name has no POSIX form
        {"NoSuchVolume:x", ""},
        {":relative:x", ""},             // not a full path
        {"/usr/share/x", "/usr/share/x"},   // a '/' text is a POSIX full path
    };
    for (const Case& c : cases)
        EXPECT_EQ(S(VFilePath(VString(c.fLegacy), FPS_LEGACY).GetPath()), c.fPosix) << c.fLegacy;

    VString back;
    ASSERT_TRUE(VFilePath(VString("/mnt/disk/Users/me/file.txt")).GetLegacyPath(back));
    EXPECT_EQ(S(back), "Disk:Users:me:file.txt");
    ASSERT_TRUE(VFilePath(VString("/mnt/disk/Users/")).GetLegacyPath(back));
    EXPECT_EQ(S(back), "Disk:Users:");

    VFilePath rel;
    // One leading colon marks a relative text and each further one goes up a level. So ::up:
    // leaves db for /base/ and then enters up/.
    ASSERT_TRUE(rel.FromRelativePath(VFilePath(VString("/base/db/")), VString(":Resources:img.png"), FPS_LEGACY));
    EXPECT_EQ(S(rel.GetPath()), "/base/db/Resources/img.png");
    ASSERT_TRUE(rel.FromRelativePath(VFilePath(VString("/base/db/")), VString("::up:"), FPS_LEGACY));
    EXPECT_EQ(S(rel.GetPath()), "/base/up/");
    VFilePath::RemoveVolumeMountPoint(VString("Disk"));
    // With the mount point gone, the volume is unknown and the same syntax gives an invalid path.
    EXPECT_FALSE(VFilePath(VString("Disk:x"), FPS_LEGACY).IsValid());
}

TEST(FilePath, InsideARootAfterNormalisation)
{
    VFilePath root{VString("/srv/pkg/")};
    struct Case {
        const char* fPath;
        bool fInside;
    };
    // Dots are worked out before comparing. /srv/pkg/a/../../pkg/c climbs to /srv and comes back
    // as /srv/pkg/c, which is inside, while one more .. ends at /etc/passwd. The root counts as
    // inside itself, with or without its closing slash.
    const Case cases[] = {
        {"/srv/pkg/a/b.txt", true},
        {"/srv/pkg/", true},
        {"/srv/pkg", true},
        {"/srv/pkg/a/../../pkg/c", true},
        {"/srv/pkg/../other/x", false},
        {"/srv/pkg/a/../../../etc/passwd", false},
        {"/srv/pkgevil/x", false},   // a name that merely begins like the root
        {"/srv/", false},
        {"/", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VFilePath(VString(c.fPath)).IsInside(root), c.fInside) << c.fPath;
    // An empty path is inside no root.
    EXPECT_FALSE(VFilePath().IsInside(root));
}

class FilePathLinks : public testing::TempFolderTest {};

TEST_F(FilePathLinks, LinksLeavingTheRootAreRefusedWhenFollowed)
{
    MakeDir("root");
    MakeDir("outside");
    WriteFile("outside/secret");
    // Two links under the root: escape leads out of it, while alias below points to another folder
    // within it, so being a link is not by itself a reason to refuse.
    ASSERT_EQ(::symlink(P("outside").c_str(), P("root/escape").c_str()), 0);
    MakeDir("root/in");
    ASSERT_EQ(::symlink(P("root/in").c_str(), P("root/alias").c_str()), 0);
    VFilePath root = Path("root/");

    VFilePath viaLink = Path("root/escape/secret");
    EXPECT_TRUE(viaLink.IsInside(root));          // lexically it looks inside
    EXPECT_FALSE(viaLink.IsInside(root, true));   // the link leads out
    // The last name does not exist, but the link before it does and must still be followed. A
    // check that gave up on missing files would let a new file be made outside.
    EXPECT_FALSE(Path("root/escape/not-yet-created").IsInside(root, true));
    EXPECT_TRUE(Path("root/alias/new-file").IsInside(root, true));
    // Nothing below root/ exists here, so there is no link to follow and the path counts as
    // inside.
    EXPECT_TRUE(Path("root/missing/deeper/x").IsInside(root, true));
}

}  // namespace
}  // namespace ovak
