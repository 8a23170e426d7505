// The document and folder commands by path through method lines, checked
// with find, stat and ln on a temporary folder: listings (recursive, with
// relative paths), tests, folder creation and deletion (links never
// followed), copies (name kept, overwrite only with *), moves, attributes
// (a locked document's dates still change), aliases as symbolic links, the
// POSIX conversions, whole documents as text, path objects and volumes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "../support/TempFolder.h"
#include "InterpreterHarness.h"
#include "platform/core/VError.h"
#include "values/context/VLanguageErrors.h"

using interp_test::Harness;
namespace fs = std::filesystem;

namespace {

using filetest::Output;

// Gives each test its own temporary folder. The tests put files there with Write or
// std::filesystem, run method lines through a Harness, and then compare the variables those lines
// set with what is really on disk. P turns a name into a path in the folder, and Q puts a text
// into the form a method line takes as an argument. The document tests mostly copy OK into a
// variable of their own right after a command, so that later lines of the same run cannot change
// the value checked.
class PathCommands : public ::testing::Test {
protected:
    PathCommands() : fTemp("docpaths"), fDir(fTemp.Dir()) {}
    std::string P(const std::string& inName) const { return fTemp.P(inName); }
    void Write(const std::string& inName, const std::string& inBytes) const { fTemp.Write(inName, inBytes); }
    std::string Read(const std::string& inName) const { return fTemp.Read(inName); }
    static std::string Q(const std::string& inText) { return filetest::TempFolder::Q(inText); }
    // Builds method lines, not a value: they must run after the array is filled, and they leave
    // the result in vJoined. A comma follows every element, so a and b give "a,b," while an empty
    // array gives an empty text, distinct from the "," of one empty element.
    static std::string Joined(const std::string& inArray)
    {
        return "vJoined:=\"\"\nFor ($i;1;Array length(" + inArray + "))\nvJoined:=vJoined+" + inArray +
               "{$i}+\",\"\nEnd for\n";
    }

    // Must stay declared before fDir, because members are initialised in declaration order and
    // fDir is taken from fTemp.
    filetest::TempFolder fTemp;
    const fs::path fDir;
};

TEST_F(PathCommands, ListingsAndTests)
{
    Write("r/a.txt", "a");
    Write("r/.h", "h");
    Write("r/s/b.txt", "b");
    Write("r/s/t/c.txt", "c");
    Harness h;
    ASSERT_EQ(
        h.Run("Declare text array(vList;0)\nDocument list(" + Q(P("r/")) + ";vList;1)\nvOK:=OK\n" + Joined("vList")),
        0);
    // With option 1 alone, names in the folder itself stay bare, while deeper ones begin with a
    // colon and use colons between levels, and the hidden .h is included.
    EXPECT_EQ(h.Text("vJoined"), ".h,a.txt,:s:b.txt,:s:t:c.txt,");
    EXPECT_EQ(h.Real("vOK"), 1);
    // The options add up: 1 goes into subfolders, 4 writes paths with slashes and 8 leaves out
    // hidden files. vList was declared in the first run and is still there, since variables
    // outlive a Run on the same Harness.
    ASSERT_EQ(h.Run("Document list(" + Q(P("r/")) + ";vList;1+4+8)\n" + Joined("vList")), 0);
    EXPECT_EQ(h.Text("vJoined"), "a.txt,s/b.txt,s/t/c.txt,");
    // Option 2 gives full paths. Without 1 the listing stays in the top folder, so nothing below
    // r/s appears.
    ASSERT_EQ(h.Run("Document list(" + Q(P("r/")) + ";vList;2+4)\n" + Joined("vList")), 0);
    EXPECT_EQ(h.Text("vJoined"), P("r/.h") + "," + P("r/a.txt") + ",");
    ASSERT_EQ(h.Run("Directory list(" + Q(P("r/")) + ";vList)\n" + Joined("vList")), 0);
    EXPECT_EQ(h.Text("vJoined"), "s,");
    // The same count as find -type f.
    ASSERT_EQ(h.Run("Document list(" + Q(P("r/")) + ";vList;1)\nvCount:=Array length(vList)"), 0);
    // The newline is added because wc ends its count with one.
    EXPECT_EQ(std::to_string(int(h.Real("vCount"))) + "\n", Output("find " + P("r") + " -type f | wc -l"));
    // Test document answers 1 for a document and 0 for a folder, with or without the final slash.
    // A missing item and an empty path both give -43 as the answer, not as an error, so Run still
    // returns 0.
    struct Case {
        std::string fPath;
        double fAnswer;
    } tests[] = {{"", -43}, {P("r/a.txt"), 1}, {P("r/s"), 0}, {P("r/s/"), 0}, {P("r/none"), -43}};
    for (const Case& c : tests) {
        ASSERT_EQ(h.Run("vT:=Test document(" + Q(c.fPath) + ")"), 0);
        EXPECT_EQ(h.Real("vT"), c.fAnswer) << c.fPath;
    }
    // Run returns the number of the error raised, or 0 when there was none; here the folder to
    // list does not exist.
    EXPECT_EQ(h.Run("Document list(" + Q(P("none/")) + ";vList)"), -120);
}

// Kinds come from the directory where it gives them: links still resolve.
TEST_F(PathCommands, ListingsFollowLinksToFilesButNeverEnterLinkedFolders)
{
    Write("r/a.txt", "a");
    Write("r/s/b.txt", "b");
    Write("other/c.txt", "c");
    fs::create_symlink(fDir / "r/a.txt", fDir / "r/s/to-file");
    fs::create_symlink(fDir / "other", fDir / "r/to-folder");
    // The target r/none is never created, so this link can count neither as a document nor as a
    // folder.
    fs::create_symlink(fDir / "r/none", fDir / "r/dangling");
    Harness h;
    ASSERT_EQ(h.Run("Declare text array(vList;0)\nDocument list(" + Q(P("r/")) + ";vList;1+4)\n" + Joined("vList")), 0);
    // to-file is listed because its target is a document. c.txt is absent, which shows that the
    // recursion did not go through to-folder, and the dangling link is left out.
    EXPECT_EQ(h.Text("vJoined"), "a.txt,s/b.txt,s/to-file,");
    ASSERT_EQ(h.Run("Directory list(" + Q(P("r/")) + ";vList)\n" + Joined("vList")), 0);
    // A link to a folder still counts as a folder here, although the recursive document listing
    // does not enter it.
    EXPECT_EQ(h.Text("vJoined"), "s,to-folder,");
}

TEST_F(PathCommands, FoldersAreCreatedAndDeletedWithoutFollowingLinks)
{
    Write("keep/precious.txt", "p");
    Harness h;
    // With * the missing parents are made as well, but the last part of a path without a final
    // slash is taken as a document name: x/y/z/doc.txt creates x, y and z and no doc.txt.
    ASSERT_EQ(h.Run("Create directory(" + Q(P("one")) + ")\nvOne:=OK\nCreate directory(" + Q(P("x/y/z/doc.txt")) +
                    ";*)\nvDeep:=OK"),
              0);
    EXPECT_EQ(h.Real("vOne"), 1);
    EXPECT_TRUE(fs::is_directory(fDir / "one"));
    EXPECT_TRUE(fs::is_directory(fDir / "x/y/z"));
    EXPECT_FALSE(fs::exists(fDir / "x/y/z/doc.txt"));
    // The folder already exists from the first run, which is an error even though nothing would be
    // lost.
    EXPECT_EQ(h.Run("Create directory(" + Q(P("one")) + ")"), -48);
    // Puts a link to keep inside x, so that the forced deletion of x meets it and must remove the
    // link without touching what it points to.
    fs::create_directory_symlink(fDir / "keep", fDir / "x/link");
    Write("x/.DS_Store", "");
    // Covers three cases in one run: an empty folder without a mode, a filled one with mode 1, and
    // a missing one with mode 1, which succeeds with OK at 1.
    ASSERT_EQ(h.Run("Delete folder(" + Q(P("one/")) + ")\nvEmpty:=OK\nDelete folder(" + Q(P("x/")) +
                    ";1)\nvForced:=OK\nDelete folder(" + Q(P("gone/")) + ";1)\nvMissing:=OK"),
              0);
    EXPECT_EQ(h.Real("vEmpty"), 1);
    EXPECT_EQ(h.Real("vForced"), 1);
    EXPECT_EQ(h.Real("vMissing"), 1);
    EXPECT_FALSE(fs::exists(fDir / "x"));
    EXPECT_EQ(Read("keep/precious.txt"), "p") << "deleting with content never enters a link";
    Write("full/f.txt", "f");
    // Without a mode only an empty folder can go. The next check makes sure that the refusal came
    // before any content was removed.
    EXPECT_NE(h.Run("Delete folder(" + Q(P("full/")) + ")"), 0);
    EXPECT_TRUE(fs::exists(fDir / "full/f.txt"));
    // 7 can be read as an integer but is not an accepted mode, so it gets its own error, unlike
    // the 70000 below, which already fails when it is read.
    EXPECT_EQ(h.Run("Delete folder(" + Q(P("full/")) + ";7)"), -9852);
    // A mode that cannot be read (out of the integer range) stops the command
    // at its read: the folder stays.
    ASSERT_EQ(h.Run("Create directory(" + Q(P("kept")) + ")"), 0);
    EXPECT_EQ(h.Run("Delete folder(" + Q(P("kept/")) + ";70000)"), 53);
    EXPECT_TRUE(fs::is_directory(fDir / "kept"));
}

TEST_F(PathCommands, CopiesMovesAndDeletions)
{
    Write("a.txt", "new");
    Write("dest/a.txt", "old");
    Write("tree/in/x.txt", "x");
    Harness h;
    // Into a folder path the name is kept; an existing one stays without *.
    EXPECT_NE(h.Run("Copy file(" + Q(P("a.txt")) + ";" + Q(P("dest/")) + ")"), 0);
    EXPECT_EQ(Read("dest/a.txt"), "old");
    // The steps build on each other: * replaces the old dest/a.txt, the third text names a second
    // copy b.txt, the tree folder is copied under its own name, b.txt is moved out to moved.txt,
    // and dest/a.txt is deleted last. Reading "new" from moved.txt therefore proves both the named
    // copy and the move.
    ASSERT_EQ(h.Run("Copy file(" + Q(P("a.txt")) + ";" + Q(P("dest/")) + ";*)\nvOK:=OK\nCopy file(" + Q(P("a.txt")) +
                    ";" + Q(P("dest/")) + ";\"b.txt\")\nCopy file(" + Q(P("tree/")) + ";" + Q(P("dest/")) +
                    ")\nMove file(" + Q(P("dest/b.txt")) + ";" + Q(P("moved.txt")) + ")\nDelete document(" +
                    Q(P("dest/a.txt")) + ")"),
              0);
    EXPECT_EQ(h.Real("vOK"), 1);
    EXPECT_EQ(Read("moved.txt"), "new");
    EXPECT_FALSE(fs::exists(fDir / "dest/a.txt"));
    EXPECT_EQ(Read("dest/tree/in/x.txt"), "x");
    // cmp prints nothing when two files are identical, so empty output means the bytes survived
    // the copy and the move.
    EXPECT_EQ(Output("cmp " + P("a.txt") + " " + P("moved.txt")), "");
    EXPECT_EQ(h.Run("Copy file(" + Q(P("none.txt")) + ";" + Q(P("dest/")) + ")"), -43);
    // A folder can only be copied to a folder path; doc.txt has no final slash, so the target is
    // refused with -37.
    EXPECT_EQ(h.Run("Copy file(" + Q(P("tree/")) + ";" + Q(P("doc.txt")) + ")"), -37);
    EXPECT_EQ(h.Run("Delete document(" + Q(P("none.txt")) + ")"), -43);
    EXPECT_EQ(h.Run("Move file(" + Q(P("none.txt")) + ";" + Q(P("x.txt")) + ")"), -43);
}

TEST_F(PathCommands, AttributesOfALockedDocumentStillChangeItsDates)
{
    Write("doc.txt", "d");
    Harness h;
    // The arguments after the path are locked, hidden, creation date and time, then modification
    // date and time. The first call locks the document; the second gives another modification date
    // while it is locked, so finding 2003-04-05 and not 2002-03-04 shows that the lock did not
    // stop it.
    ASSERT_EQ(h.Run("Set document attributes(" + Q(P("doc.txt")) +
                    ";True;False;!2001-02-03!;?10:20:30?;!2002-03-04!;?11:22:33?)\n"
                    "vSet1:=OK\nSet document attributes(" +
                    Q(P("doc.txt")) +
                    ";True;False;!2001-02-03!;?10:20:30?;!2003-04-05!;?12:00:00?)\nvSet2:=OK\n"
                    "Get document attributes(" +
                    Q(P("doc.txt")) + ";vLocked;vHidden;vCD;vCT;vMD;vMT)\nvGet:=OK"),
              0);
    EXPECT_EQ(h.Real("vSet1"), 1);
    EXPECT_EQ(h.Real("vSet2"), 1);
    EXPECT_TRUE(h.Bool("vLocked"));
    EXPECT_FALSE(h.Bool("vHidden"));
    // A time reads back as seconds since midnight, so 12:00:00 is 43200.
    EXPECT_EQ(h.Real("vMT"), 12 * 3600);
    // The first 19 characters of stat's output are the date and the time to the second; the cut
    // drops the fraction and the zone offset. getenv is tested first because a std::string must
    // not be built from a null pointer.
    EXPECT_EQ(
        Output("TZ=" + std::string(getenv("TZ") ? getenv("TZ") : "") + " stat -c %y " + P("doc.txt")).substr(0, 19),
        "2003-04-05 12:00:00");
    // The first character is the file type and the next three are the owner's rights: locking took
    // away the owner's write permission.
    EXPECT_EQ(Output("stat -c %A " + P("doc.txt")).substr(0, 4), "-r--");
    ASSERT_EQ(h.Run("Set document attributes(" + Q(P("doc.txt")) +
                    ";False;False;!2001-02-03!;?10:20:30?;!2003-04-05!;?12:00:00?)"),
              0);
    // Passing False for locked gives the owner write permission back.
    EXPECT_EQ(Output("stat -c %A " + P("doc.txt")).substr(0, 3), "-rw");
    // The type is read before Set file type runs, so the "TEXT" checked below is what the document
    // already reported and not the value just set.
    ASSERT_EQ(h.Run("vType:=Get file type(" + Q(P("doc.txt")) + ")\nvCreator:=Get file creator(" + Q(P("doc.txt")) +
                    ")\nSet file type(" + Q(P("doc.txt")) + ";\"TEXT\")\nvOK:=OK"),
              0);
    EXPECT_EQ(h.Text("vType"), "TEXT");
    EXPECT_EQ(h.Text("vCreator"), "");
    EXPECT_EQ(h.Real("vOK"), 1);
}

TEST_F(PathCommands, AliasesAreSymbolicLinks)
{
    Write("target.txt", "t");
    Harness h;
    // Create shortcut takes the target first and the new link second. The last step resolves a
    // plain document on purpose, to see what a path that is no alias gives.
    ASSERT_EQ(h.Run("Create shortcut(" + Q(P("target.txt")) + ";" + Q(P("alias.txt")) +
                    ")\nvMade:=OK\n"
                    "Resolve shortcut(" +
                    Q(P("alias.txt")) +
                    ";vTarget)\nvResolved:=OK\n"
                    "Resolve shortcut(" +
                    Q(P("target.txt")) + ";vSame)\nvNotAlias:=OK"),
              0);
    EXPECT_EQ(h.Real("vMade"), 1);
    EXPECT_TRUE(fs::is_symlink(fDir / "alias.txt"));
    EXPECT_EQ(Output("readlink -f " + P("alias.txt")), P("target.txt") + "\n");
    EXPECT_EQ(h.Real("vResolved"), 1);
    EXPECT_EQ(h.Text("vTarget"), P("target.txt"));
    // Resolving something that is no alias raises no error: OK becomes 0 and the variable receives
    // the path that was passed in.
    EXPECT_EQ(h.Real("vNotAlias"), 0);
    EXPECT_EQ(h.Text("vSame"), P("target.txt"));
}

TEST_F(PathCommands, ConversionsTextsAndPathObjects)
{
    Harness h;
    // The * turns on percent encoding in both directions, so the space becomes %20 and comes back.
    // The text is written with a named character set and read with a numeric one.
    ASSERT_EQ(h.Run("vPosix:=Convert to posix path(" + Q(P("a b.txt")) +
                    ";*)\nvBack:=Convert from posix path(vPosix;*)\n"
                    "Text to document(" +
                    Q(P("t.txt")) +
                    ";\"caf\"+Character of code(233);\"windows-1252\")\n"
                    "vText:=Document to text(" +
                    Q(P("t.txt")) + ";2252)"),
              0);
    EXPECT_EQ(h.Text("vPosix"), P("a%20b.txt"));
    EXPECT_EQ(h.Text("vBack"), P("a b.txt"));
    // Character 233 is the single byte E9 in windows-1252. Reading it back gives the same
    // character, which the Harness returns as UTF-8, the two bytes C3 A9.
    EXPECT_EQ(Read("t.txt"), "caf\xE9");
    EXPECT_EQ(h.Text("vText"), "caf\xC3\xA9");
    EXPECT_EQ(h.Run("vText:=Document to text(" + Q(P("t.txt")) + ";\"no-such-set\")"), -10512);
    // fType is the second argument of Path to object: 0 goes with colon paths and 1 with slash
    // paths. The extension starts at the last dot, so file.tar.gz splits into file.tar and .gz,
    // while a name with only a leading dot, such as .profile, has none. A final separator marks a
    // folder: /a/b.app/ gives parent /a/, name b and extension .app.
    struct Case {
        std::string fPath;
        int fType;
        std::string fParent, fName, fExtension;
        bool fFolder;
    } cases[] = {
        {"", 0, "", "", "", false},
        {":", 0, "", "", "", true},
        {"Disk:Folder:file.tar.gz", 0, "Disk:Folder:", "file.tar", ".gz", false},
        {"/a/b.app/", 1, "/a/", "b", ".app", true},
        {"a.b.c", 0, "", "a.b", ".c", false},
        {"..", 0, "", "..", "", false},
        {"/home/.profile", 1, "/home/", ".profile", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fPath);
        ASSERT_EQ(
            h.Run("$o:=Path to object(" + Q(c.fPath) + ";" + std::to_string(c.fType) +
                  ")\nvP:=$o.parentFolder\nvN:=$o.name\nvE:=$o.extension\nvF:=$o.isFolder\nvBack:=Object to path($o)"),
            0);
        EXPECT_EQ(h.Text("vP"), c.fParent);
        EXPECT_EQ(h.Text("vN"), c.fName);
        EXPECT_EQ(h.Text("vE"), c.fExtension);
        EXPECT_EQ(h.Bool("vF"), c.fFolder);
        // An empty path and a lone colon have no parent, name or extension, so the way back is not
        // checked for them.
        if (!c.fPath.empty() && c.fPath != ":") {
            EXPECT_EQ(h.Text("vBack"), c.fPath);
        }
    }
    // Object to path supplies what is missing: "Disk:F" gains its final colon and "txt" its dot,
    // whereas ".txt" gets no second dot. isFolder adds a final separator of the kind the parent
    // uses.
    ASSERT_EQ(
        h.Run(
            "$o:=Object new(\"parentFolder\";\"Disk:F\";\"name\";\"x\";\"extension\";\"txt\")\nvA:=Object to path($o)\n"
            "$o:=Object new(\"parentFolder\";\"/tmp/\";\"name\";\"x\";\"extension\";\".txt\";\"isFolder\";True)\n"
            "vB:=Object to path($o)"),
        0);
    EXPECT_EQ(h.Text("vA"), "Disk:F:x.txt");
    EXPECT_EQ(h.Text("vB"), "/tmp/x.txt/");
}

// The PNG of each picture a variables document holds, in order.
std::vector<std::string> PicturesOfDocument(const std::string& inBytes)
{
    std::vector<std::string> out;
    size_t at = 0;
    // Each record has a six-byte head: 0x0A, one byte not looked at here, and a four-byte length.
    // The loop ends at the first record that starts otherwise, or when fewer than six bytes
    // remain.
    while (at + 6 <= inBytes.size() && uint8_t(inBytes[at]) == 0x0A) {
        // The length has its highest byte first, so 00 00 01 02 means 258. Each char passes
        // through uint8_t because a signed char of 0x80 or more would otherwise spread its sign
        // into the upper bits.
        const size_t length = (size_t(uint8_t(inBytes[at + 2])) << 24) | (size_t(uint8_t(inBytes[at + 3])) << 16) |
                              (size_t(uint8_t(inBytes[at + 4])) << 8) | size_t(uint8_t(inBytes[at + 5]));
        // substr stops at the end of the data when the length claims more than is there, and the
        // position then lies past the end, which ends the loop.
        out.push_back(inBytes.substr(at + 6, length));
        at += 6 + length;
    }
    return out;
}

// The width and height in a PNG's header; 0 when the bytes are no PNG.
std::pair<uint32_t, uint32_t> PngSize(const std::string& inPng)
{
    // 24 bytes are the least needed: 8 of signature, 4 of chunk length, 4 for the name IHDR, and 4
    // each for width and height. This check also keeps the reads at 16 to 23 within the string.
    if (inPng.size() < 24 || inPng.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 || inPng.compare(12, 4, "IHDR") != 0)
        return {0, 0};
    auto be32 = [&inPng](size_t inAt) {
        return (uint32_t(uint8_t(inPng[inAt])) << 24) | (uint32_t(uint8_t(inPng[inAt + 1])) << 16) |
               (uint32_t(uint8_t(inPng[inAt + 2])) << 8) | uint32_t(uint8_t(inPng[inAt + 3]));
    };
    return {be32(16), be32(20)};
}

TEST_F(PathCommands, IconsOfDocumentsAndFoldersAtTheSizeAsked)
{
    Write("a.txt", "text");
    Write("b.txt", "more");
    fs::create_directories(fDir / "sub");
    Harness h;
    // The pictures are saved to a document so that their bytes can be examined outside the
    // interpreter. The order of the variables in Send variables to document fixes the indexes
    // below: vDoc is 0, vFolder 1, vSame 2, vFileIcon 3 and vFolderIcon 4.
    ASSERT_EQ(h.Run("Get document icon(" + Q(P("a.txt")) + ";vDoc;48)\nvOK1:=OK\n" + "Get document icon(" +
                    Q(P("sub")) + ";vFolder)\nvOK2:=OK\n" + "Get document icon(" + Q(P("b.txt")) + ";vSame;48)\n" +
                    "vFileIcon:=File object(" + Q(P("a.txt")) + ").getIcon(16)\n" + "vFolderIcon:=Folder object(" +
                    Q(P("sub")) + ").getIcon(1500)\n" + "Send variables to document(" + Q(P("icons.var")) +
                    ";vDoc;vFolder;vSame;vFileIcon;vFolderIcon)"),
              0);
    EXPECT_EQ(h.Real("vOK1"), 1);
    EXPECT_EQ(h.Real("vOK2"), 1);
    const std::vector<std::string> icons = PicturesOfDocument(Read("icons.var"));
    // Must be an ASSERT, because the following lines index the vector without checking.
    ASSERT_EQ(icons.size(), 5u);
    EXPECT_EQ(PngSize(icons[0]), std::make_pair(48u, 48u));
    EXPECT_EQ(PngSize(icons[1]), std::make_pair(32u, 32u));   // 0: the default side
    EXPECT_EQ(PngSize(icons[3]), std::make_pair(16u, 16u));
    EXPECT_EQ(PngSize(icons[4]), std::make_pair(1024u, 1024u));   // at most the largest side
    EXPECT_NE(icons[0], icons[1]);                                // a document is not drawn as a folder
    EXPECT_EQ(icons[0], icons[2]);                                // documents of one kind share their icon

    // A missing item: -43 with the path, OK 0, the picture left empty.
    Harness missing;
    (void)missing.Run("Get document icon(" + Q(P("none.txt")) + ";vNone;32)\nvOK:=OK");
    EXPECT_EQ(missing.Real("vOK"), 0);
    bool notFound = false;
    // Both the component and the number are compared, so a -43 from another component does not
    // count as the language error expected.
    for (const auto& e : missing.Context().GetLastErrors())
        notFound = notFound || (ovak::ErrorComponent(e->GetError()) == kLanguageRuntimeComponent &&
                                ovak::LanguageErrorNumber(e->GetError()) == -43);
    EXPECT_TRUE(notFound);
}

TEST_F(PathCommands, VolumesAreTheMountedFileSystems)
{
    Harness h;
    ASSERT_EQ(h.Run("Declare text array(vVolumes;0)\nVolume list(vVolumes)\nvFirst:=\"\"\nvHasRoot:=(Find in "
                    "array(vVolumes;\"/\")>0)\n"
                    "Volume attributes(\"/\";vSize;vUsed;vFree)\nvOK:=OK"),
              0);
    EXPECT_TRUE(h.Bool("vHasRoot"));
    EXPECT_EQ(h.Real("vOK"), 1);
    EXPECT_GT(h.Real("vSize"), 0);
    EXPECT_GE(h.Real("vSize"), h.Real("vFree"));
    EXPECT_EQ(h.Run("Volume attributes(\"no such volume\";vSize;vUsed;vFree)"), -35);
    // The earlier run left vSize above 0, so the 0 shows that the failing command itself reset the
    // variable.
    EXPECT_EQ(h.Real("vSize"), 0);
}

}   // namespace
