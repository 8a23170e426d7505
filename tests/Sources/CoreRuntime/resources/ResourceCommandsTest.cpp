// Resource file commands as method lines over classic resource files written
// by the test: reading each kind of resource from one file or from the whole
// chain (the last file opened first), the reference rules (-38), refused
// files, short types, string indexes out of range, the localization fallback
// of string lists without a file, and the chain released with its database.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "InterpreterHarness.h"
#include "Sources/CoreRuntime/VResourceCommands.h"
#include "database/V8ZDatabaseAccess.h"
#include "opening/localization/V8ZLocalizationManager.h"
#include "resources/VResourceChain.h"
#include "tests/resources/support/ClassicResFixture.h"
#include "tests/resources/support/ResTestSupport.h"

using interp_test::Harness;
using namespace ovak;
using namespace ovak::restest;

namespace {

// String list 128 of the localization: "loc one", "loc two".
class FakeLocalization : public V8ZLocalizationManager {
public:
    // Any list other than 128 is answered with false and leaves outStrings as it was, which lets a
    // test ask for list 129 and see its array kept.
    bool LocalizeGroupOfStringsWithAStrSharpID(int inList, std::vector<VString>& outStrings) const override
    {
        if (inList != 128)
            return false;
        outStrings = {VString("loc one"), VString("loc two")};
        return true;
    }
    // Indexes count from 1, so with two strings 1 and 2 are found, while 0 and 3 give false and
    // leave outText alone.
    bool LocalizeStrSharpCode(int inList, int inIndex, VString& outText) const override
    {
        if (inList != 128 || inIndex < 1 || inIndex > 2)
            return false;
        outText = VString(inIndex == 1 ? "loc one" : "loc two");
        return true;
    }
};

// Each test gets a fresh harness and freshly written files. The resource chain belongs to the host
// database rather than to the fixture, so SetUp and TearDown have to register and release it in
// step.
class ResourceCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test processes running at the same time apart. Tests within one
        // process share the name, so the directory is emptied before use.
        fDir = std::filesystem::temp_directory_path() / ("res-cmds-" + std::to_string(::getpid()));
        std::filesystem::remove_all(fDir);
        std::filesystem::create_directories(fDir);
        // The commands keep the chain of the host database: the harness's.
        db_SetHostDatabase(fHarness.ApplicationDatabase());
        // "caf\x8e" is "café" in the legacy Mac character set.
        Write("a.rsrc", BuildClassic({{Code("STR#"), 128, StringList({"alpha", "beta", "caf\x8e"}), "List"},
                                      {Code("STR "), 5, {5, 'H', 'e', 'l', 'l', 'o'}, ""},
                                      {Code("TEXT"), 7, {'T', 'e', 'x', 't', ' ', 0x8E}, ""},
                                      {Code("PICT"), 9, {0, 10, 0, 0, 0, 0, 0, 20, 0, 20}, ""},
                                      {Code("DATA"), 3, {1, 2, 3}, "Raw", 0x28},
                                      {Code("DATA"), 4, {4}, ""}}));
        // Repeats DATA 3 and STR# 128 of a.rsrc with other contents, so a result tells which file
        // answered: 2 bytes against 3, "Newer" against "Raw", "b" against "alpha".
        Write("b.rsrc", BuildClassic({{Code("DATA"), 3, {9, 9}, "Newer"}, {Code("STR#"), 128, StringList({"b"}), ""}}));
        Write("plain.txt", {'n', 'o', 't', ' ', 'a', ' ', 'm', 'a', 'p', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    }
    void TearDown() override
    {
        // Releasing the chain closes the files a test left open. This comes before the host
        // database is unset and the directory removed, and keeps the open-file counts of later
        // tests from including them.
        ReleaseDatabaseResourceChain(fHarness.ApplicationDatabase());
        db_SetHostDatabase(nullptr);
        std::filesystem::remove_all(fDir);
    }
    // The stream is closed when the function returns, so the bytes are written out before a method
    // opens the file.
    void Write(const std::string& inName, const std::vector<uint8_t>& inBytes)
    {
        std::ofstream out(fDir / inName, std::ios::binary);
        out.write(reinterpret_cast<const char*>(inBytes.data()), std::streamsize(inBytes.size()));
    }
    std::string Path(const std::string& inName) const { return (fDir / inName).string(); }
    // Opens a file into the variable inVar; its reference must be positive.
    void Open(const std::string& inVar, const std::string& inName)
    {
        // ASSERT macros need a function returning void, so the reference stays in the method
        // variable instead of being returned. A failure here leaves only this helper, not the
        // calling test.
        ASSERT_EQ(fHarness.Run(inVar + ":=Open resource file(\"" + Path(inName) + "\")\nvOK:=OK"), 0);
        ASSERT_EQ(fHarness.Real("vOK"), 1);
        // Zero as a reference means the whole chain to the reading commands, so an opened file
        // must never be given it.
        ASSERT_GT(fHarness.Real(inVar), 0);
    }

    std::filesystem::path fDir;
    // Method variables last from one Run to the next, which is how a reference set by Open reaches
    // the later lines of a test.
    Harness fHarness;
};

TEST_F(ResourceCommands, ReadsEachKindFromOneFile)
{
    Harness& h = fHarness;
    Open("vA", "a.rsrc");
    // OK is copied to a variable of its own right after the command being checked, because later
    // commands set it again.
    ASSERT_EQ(h.Run("Declare text array(aT;0)\nResource type list(aT;vA)\nvTypes:=\"\"\n"
                    "For($i;1;Array length(aT))\nvTypes:=vTypes+aT{$i}+\",\"\nEnd for\n"
                    "Declare longint array(aID;0)\nDeclare text array(aN;0)\nResource list(\"DATA\";aID;aN;vA)\n"
                    "vIDs:=Value to text(aID{1})+\",\"+Value to text(aID{2})\nvNames:=aN{1}+\",\"+aN{2}\n"
                    "vStr:=Get string resource(5;vA)\nvText:=Get text resource(7;vA)\nvOKText:=OK\n"
                    "Declare blob(vB)\nGet resource(\"DATA\";3;vB;vA)\nvOKBlob:=OK\nvLen:=Blob length(vB)\n"
                    "vName:=Get resource name(\"DATA\";3;vA)\nvAttrs:=Get resource attrs(\"DATA\";3;vA)\nvOKAttrs:=OK\n"
                    "Declare text array(aS;0)\nString list to array(128;aS;vA)\nvOKList:=OK\n"
                    "vList:=Value to text(Array length(aS))+aS{3}\n"
                    "Declare picture(vP)\nGet picture resource(9;vP;vA)\nvOKPict:=OK"),
              0);
    // Types come in the order they were written, each once: DATA has two resources but one entry.
    // The blank in "STR " is part of the type.
    EXPECT_EQ(h.Text("vTypes"), "STR#,STR ,TEXT,PICT,DATA,");
    EXPECT_EQ(h.Text("vIDs"), "3,4");
    // Resource 4 has no name, so its array element is empty and the text ends with the comma.
    EXPECT_EQ(h.Text("vNames"), "Raw,");
    // The leading 5 in the resource is the length of the string and is not part of the text.
    EXPECT_EQ(h.Text("vStr"), "Hello");
    EXPECT_EQ(h.Text("vText"), "Text \xC3\xA9");   // converted to UTF-8 text
    EXPECT_EQ(h.Real("vOKText"), 1);
    EXPECT_EQ(h.Real("vOKBlob"), 1);
    EXPECT_EQ(h.Real("vLen"), 3);
    EXPECT_EQ(h.Text("vName"), "Raw");
    EXPECT_EQ(h.Real("vAttrs"), 0x28);
    EXPECT_EQ(h.Real("vOKAttrs"), 1);
    EXPECT_EQ(h.Real("vOKList"), 1);
    // The array starts with no elements and is resized to the three strings of the list; the text
    // is that count followed by the third string.
    EXPECT_EQ(h.Text("vList"), "3caf\xC3\xA9");
    // Only OK is checked here; the picture itself is not compared with the resource.
    EXPECT_EQ(h.Real("vOKPict"), 1);
}

// Indexes and missing resources: what the result and OK are.
TEST_F(ResourceCommands, MissingResourcesAndIndexesOutOfRange)
{
    Harness& h = fHarness;
    Open("vA", "a.rsrc");
    struct Case {
        const char* fLine;   // sets vR
        const char* fResult;
        int fOK;
    };
    // With a file reference, a missing resource or an index outside 1 to 3 gives an empty result
    // but still OK 1. Only a type shorter than four characters gives OK 0. Attributes are turned
    // into text so that all cases compare the same way.
    const Case cases[] = {
        {"vR:=Get indexed string(128;1;vA)", "alpha", 1},
        {"vR:=Get indexed string(128;3;vA)", "caf\xC3\xA9", 1},
        {"vR:=Get indexed string(128;0;vA)", "", 1},
        {"vR:=Get indexed string(128;4;vA)", "", 1},
        {"vR:=Get indexed string(999;1;vA)", "", 1},
        {"vR:=Get text resource(70;vA)", "", 1},
        {"vR:=Get string resource(70;vA)", "", 1},
        {"vR:=Get resource name(\"DATA\";70;vA)", "", 1},
        {"vR:=Get resource name(\"DAT\";3;vA)", "", 0},
        {"vR:=Value to text(Get resource attrs(\"DATA\";70;vA))", "0", 1},
        {"vR:=Value to text(Get resource attrs(\"DA\";3;vA))", "0", 0},
    };
    for (const Case& c : cases) {
        // 7 is neither of the expected values, so a 0 or 1 read afterwards must have been set by
        // the command.
        ASSERT_EQ(h.Run(std::string("OK:=7\n") + c.fLine + "\nvOK:=OK"), 0) << c.fLine;
        EXPECT_EQ(h.Text("vR"), c.fResult) << c.fLine;
        EXPECT_EQ(h.Real("vOK"), c.fOK) << c.fLine;
    }

    // A short type changes neither array; a missing resource gives OK 0 and
    // leaves the BLOB; so does a missing picture.
    ASSERT_EQ(
        h.Run("Declare longint array(aID;1)\naID{1}:=42\nDeclare text array(aN;1)\naN{1}:=\"kept\"\n"
              "Resource list(\"TX\";aID;aN;vA)\nvKept:=Value to text(Array length(aID))+Value to text(aID{1})+aN{1}\n"
              "Declare blob(vB)\nSet blob length(vB;2)\nGet resource(\"DATA\";70;vB;vA)\nvOKBlob:=OK\n"
              "vLen:=Blob length(vB)\nGet resource(\"DA\";3;vB;vA)\nvOKShort:=OK\n"
              "Declare picture(vP)\nGet picture resource(70;vP;vA)\nvOKPict:=OK\n"
              "Declare text array(aS;1)\naS{1}:=\"kept\"\nString list to array(999;aS;vA)\nvOKList:=OK\n"
              "vList:=aS{1}"),
        0);
    // One element, then its value 42, then the name: "1", "42" and "kept" joined.
    EXPECT_EQ(h.Text("vKept"), "142kept");
    EXPECT_EQ(h.Real("vOKBlob"), 0);
    // The length 2 was set before the failing read, so finding it again shows that the BLOB was
    // not emptied.
    EXPECT_EQ(h.Real("vLen"), 2);
    EXPECT_EQ(h.Real("vOKShort"), 0);
    EXPECT_EQ(h.Real("vOKPict"), 0);
    // A missing string list differs from a missing BLOB or picture: the array is kept as well, but
    // OK is 1.
    EXPECT_EQ(h.Real("vOKList"), 1);
    EXPECT_EQ(h.Text("vList"), "kept");
}

// Without a reference the chain answers, the last file opened first; a
// closed file leaves it.
TEST_F(ResourceCommands, ChainSearchesTheLastFileFirst)
{
    Harness& h = fHarness;
    Open("vA", "a.rsrc");
    Open("vB", "b.rsrc");
    // The same BLOB is read twice, first through the chain and then from vA alone, so its length
    // changes from 2 to 3 although b.rsrc is still searched first.
    ASSERT_EQ(h.Run("Declare blob(vX)\nGet resource(\"DATA\";3;vX)\nvChain:=Blob length(vX)\n"
                    "Get resource(\"DATA\";3;vX;vA)\nvOwn:=Blob length(vX)\nvName:=Get resource name(\"DATA\";3)\n"
                    "Declare text array(aT;0)\nResource type list(aT)\nvTypes:=Array length(aT)\n"
                    "Declare longint array(aID;0)\nDeclare text array(aN;0)\nResource list(\"DATA\";aID;aN)\n"
                    "vCount:=Array length(aID)\nvIndexed:=Get indexed string(128;1;0)\n"
                    "Close resource file(vB)\nvAfter:=Get resource name(\"DATA\";3)"),
              0);
    EXPECT_EQ(h.Real("vChain"), 2);
    EXPECT_EQ(h.Real("vOwn"), 3);
    EXPECT_EQ(h.Text("vName"), "Newer");
    // The types of the files are listed one after the other without merging, so STR# and DATA each
    // appear twice.
    EXPECT_EQ(h.Real("vTypes"), 7);   // five of a, two of b
    // DATA 3 is counted once for each file, and DATA 4 of a.rsrc makes the third entry.
    EXPECT_EQ(h.Real("vCount"), 3);
    EXPECT_EQ(h.Text("vIndexed"), "b");   // 0 reads the chain, not the localization
    // With b.rsrc closed, the search for DATA 3 reaches a.rsrc again.
    EXPECT_EQ(h.Text("vAfter"), "Raw");

    // The closed reference is no longer known.
    EXPECT_EQ(h.Run("vR:=Get resource name(\"DATA\";3;vB)"), -38);
}

TEST_F(ResourceCommands, OpeningTwiceGivesTheSameFile)
{
    Harness& h = fHarness;
    // The resource manager is shared by the whole process, so counts are compared with this
    // starting value and not with zero.
    const size_t before = VMacResourceMgr::Get()->CountOpen();
    Open("vA", "a.rsrc");
    Open("vA2", "a.rsrc");
    EXPECT_EQ(h.Real("vA2"), h.Real("vA"));
    EXPECT_EQ(VMacResourceMgr::Get()->CountOpen(), before + 1);
    ASSERT_EQ(h.Run("Close resource file(vA)"), 0);
    // Opens are not counted: one close is enough for a file opened twice, and it ends both vA and
    // vA2, which hold the same reference.
    EXPECT_EQ(VMacResourceMgr::Get()->CountOpen(), before);
}

TEST_F(ResourceCommands, BadReferencesRaiseMinus38)
{
    Harness& h = fHarness;
    Open("vA", "a.rsrc");
    // None of these references was ever given out. The last one lies right beside a valid
    // reference, so only an exact match may be accepted.
    const char* lines[] = {
        "Close resource file(70000)",
        "vR:=Get indexed string(128;1;70000)",
        "vR:=Get text resource(7;12345)",
        "Declare text array(aT;0)\nResource type list(aT;-2)",
        "vR:=Get resource attrs(\"DATA\";3;vA+1)",
    };
    for (const char* line : lines) {
        EXPECT_EQ(h.Run(line), -38) << line;
    }
    // The file is still open.
    ASSERT_EQ(h.Run("vR:=Get resource name(\"DATA\";3;vA)"), 0);
    EXPECT_EQ(h.Text("vR"), "Raw");
}

TEST_F(ResourceCommands, FilesThatAreNoResourceFilesAreRefused)
{
    Harness& h = fHarness;
    const size_t before = VMacResourceMgr::Get()->CountOpen();
    const std::pair<std::string, int> cases[] = {{"plain.txt", -39}, {"absent.rsrc", -43}};
    for (const auto& [name, error] : cases) {
        // OK starts at 1, so the 0 read below comes from the failed open. Run returns the error
        // itself, which is why OK is fetched by a second Run.
        EXPECT_EQ(h.Run("OK:=1\nvR:=Open resource file(\"" + Path(name) + "\")"), error) << name;
        ASSERT_EQ(h.Run("vOK:=OK"), 0);
        EXPECT_EQ(h.Real("vOK"), 0) << name;
    }
    // A refused file must not stay open in the manager, whether it was found and rejected or did
    // not exist.
    EXPECT_EQ(VMacResourceMgr::Get()->CountOpen(), before);
}

// A damaged map (a name offset past the end) is refused when the file opens.
TEST_F(ResourceCommands, TruncatedMapIsRefused)
{
    std::vector<uint8_t> bytes = BuildClassic({{Code("DATA"), 3, {1, 2, 3}, "Raw"}});
    bytes.resize(bytes.size() - 2);   // the name runs past the end
    Write("cut.rsrc", bytes);
    // Opened directly and not through Open, which requires success. The error is the same -39 as
    // for a file that was never a resource file.
    EXPECT_EQ(fHarness.Run("vR:=Open resource file(\"" + Path("cut.rsrc") + "\")"), -39);
    ASSERT_EQ(fHarness.Run("vOK:=OK"), 0);
    EXPECT_EQ(fHarness.Real("vOK"), 0);
}

TEST_F(ResourceCommands, StringsWithoutFileComeFromTheLocalization)
{
    Harness& h = fHarness;
    // This file has a list 128 of its own, yet the calls below do not find it: leaving the
    // reference out asks the localization, while an explicit 0 reads the chain.
    Open("vA", "a.rsrc");
    // Without a localization manager: empty, OK 0.
    ASSERT_EQ(h.Run("vR:=Get indexed string(128;1)\nvOK:=OK\nDeclare text array(aS;1)\naS{1}:=\"kept\"\n"
                    "String list to array(128;aS)\nvOKList:=OK\nvList:=aS{1}"),
              0);
    EXPECT_EQ(h.Text("vR"), "");
    EXPECT_EQ(h.Real("vOK"), 0);
    EXPECT_EQ(h.Real("vOKList"), 0);
    EXPECT_EQ(h.Text("vList"), "kept");

    VRefPtr<FakeLocalization> localization = AdoptRef(new FakeLocalization());
    h.SetLocalization(localization.Get());
    ASSERT_EQ(h.Run("vR:=Get indexed string(128;2)\nvOK:=OK\nvR3:=Get indexed string(128;3)\nvOK3:=OK\n"
                    "Declare text array(aS;0)\nString list to array(128;aS)\nvOKList:=OK\n"
                    "vList:=Value to text(Array length(aS))+aS{1}\nDeclare text array(aK;1)\naK{1}:=\"kept\"\n"
                    "String list to array(129;aK)\nvOKNone:=OK\nvKept:=aK{1}"),
              0);
    // The harness outlives this test body, so the localization is taken out of it while the local
    // reference still holds the object.
    h.SetLocalization(nullptr);
    EXPECT_EQ(h.Text("vR"), "loc two");
    EXPECT_EQ(h.Real("vOK"), 1);
    EXPECT_EQ(h.Text("vR3"), "");
    // An index out of range gives OK 0 from the localization, whereas the same mistake on a file's
    // list gives OK 1.
    EXPECT_EQ(h.Real("vOK3"), 0);
    EXPECT_EQ(h.Real("vOKList"), 1);
    EXPECT_EQ(h.Text("vList"), "2loc one");
    // List 129 is unknown to the localization, so OK is 0 and the array keeps its element.
    EXPECT_EQ(h.Real("vOKNone"), 0);
    EXPECT_EQ(h.Text("vKept"), "kept");
}

TEST_F(ResourceCommands, ChainClosesItsFilesWithTheDatabase)
{
    const size_t before = VMacResourceMgr::Get()->CountOpen();
    Open("vA", "a.rsrc");
    Open("vB", "b.rsrc");
    EXPECT_EQ(VMacResourceMgr::Get()->CountOpen(), before + 2);
    // The files are not closed by their references here; releasing the chain alone has to bring
    // the count back.
    ReleaseDatabaseResourceChain(fHarness.ApplicationDatabase());
    EXPECT_EQ(VMacResourceMgr::Get()->CountOpen(), before);
    // A new chain knows none of them.
    EXPECT_EQ(fHarness.Run("Close resource file(vA)"), -38);
}

}   // namespace
