// The ZIP commands through method lines, checked with real tools: archives
// made here are listed by zipinfo and read by unzip and 7-Zip (AES with
// its strength); archives made by zip (also with traditional encryption)
// and by Python (hostile names) are read through the ZipArchive object's
// root; extraction stays inside its target; the progress callback rises to
// 100 in the calling process; two archives of the same content compare equal.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../support/TempFolder.h"
#include "InterpreterHarness.h"
#include "platform/zip/VZipArchive.h"
#include "platform/zip/VZipComponent.h"

using interp_test::Harness;
using namespace ovak;
namespace fs = std::filesystem;

namespace {

using filetest::Output;

// Fixture that gives each test its own temporary folder holding a small src tree (a visible file,
// a nested file and a dot file) and an empty out folder. A test builds script source from these
// paths, runs it through Harness and reads back the variables the script set. The files themselves
// are then checked from outside the interpreter, by command-line tools or by reading them from
// disk.
class ZipCommands : public ::testing::Test {
protected:
    // Retained once for the whole suite and released after its last test, so the ZIP component
    // stays up across the tests. The two calls must stay paired.
    static void SetUpTestSuite() { VZipComponent::Retain(); }
    static void TearDownTestSuite() { VZipComponent::Release(); }
    ZipCommands() : fTemp("zipcmds"), fDir(fTemp.Dir()) {}
    void SetUp() override
    {
        // The text is 29 bytes long (five words of 5 letters and 4 spaces), a size that the test
        // on archives made by zip expects. Its repetition also lets it be seen as deflated rather
        // than stored.
        Write("src/a.txt", "alpha alpha alpha alpha alpha");
        Write("src/sub/b.txt", "beta");
        Write("src/.hidden", "h");
        fs::create_directories(fDir / "out");
    }
    std::string P(const std::string& inName) const { return fTemp.P(inName); }
    void Write(const std::string& inName, const std::string& inBytes) const { fTemp.Write(inName, inBytes); }
    std::string Read(const std::string& inName) const { return fTemp.Read(inName); }
    static std::string Q(const std::string& inText) { return filetest::TempFolder::Q(inText); }
    // Returns script source, not an object: the quoted path is wrapped in a call that the
    // interpreter evaluates when the line runs. File does the same for files.
    std::string Folder(const std::string& inName) const { return "Folder object(" + Q(P(inName)) + ")"; }
    std::string File(const std::string& inName) const { return "File object(" + Q(P(inName)) + ")"; }

    // Must stay declared before fDir: members are initialised in declaration order, and fDir takes
    // its value from fTemp.
    filetest::TempFolder fTemp;
    const fs::path fDir;
};

TEST_F(ZipCommands, FoldersAreArchivedUnderTheirNameOrAtTheTop)
{
    Harness h;
    // Both archives are made in one run. vOK and vText are taken before vR is assigned again, so
    // they describe named.zip; top.zip, made with the extra argument 4, is judged by its listing
    // alone.
    ASSERT_EQ(h.Run("vR:=Create archive(" + Folder("src") + ";" + File("named.zip") +
                    ")\nvOK:=vR.success\n"
                    "vText:=vR.statusText\nvR:=Create archive(" +
                    Folder("src") + ";" + File("top.zip") + ";4)"),
              0);
    EXPECT_TRUE(h.Bool("vOK"));
    EXPECT_EQ(h.Text("vText"), "success");
    const std::string named = Output("zipinfo -1 " + P("named.zip"));
    EXPECT_NE(named.find("src/a.txt"), std::string::npos) << named;
    EXPECT_NE(named.find("src/sub/b.txt"), std::string::npos) << named;
    EXPECT_NE(named.find("src/.hidden"), std::string::npos) << "folder flag 8 includes invisible items";
    const std::string top = Output("zipinfo -1 " + P("top.zip"));
    // Accepts a.txt on a later line (after a newline) or, failing that, anywhere in the listing.
    // With "a.txt\nsub/b.txt" the first search finds nothing and the second returns 0, which is
    // not npos. A listing with "src/a.txt" would pass too, so the next check for "src/" is what
    // proves the entry is at the top.
    EXPECT_NE(top.find("\na.txt") == std::string::npos ? top.find("a.txt") : 0, std::string::npos) << top;
    EXPECT_EQ(top.find("src/"), std::string::npos) << top;
    EXPECT_EQ(Output("unzip -p " + P("top.zip") + " sub/b.txt"), "beta");
    EXPECT_NE(Output("unzip -t " + P("named.zip")).find("No errors detected"), std::string::npos);
}

TEST_F(ZipCommands, DescriptionsWithPasswordsLevelsAndEntryOptions)
{
    Harness h;
    // Each case adds at most one line to the same script. The empty one shows that a password
    // without an encryption setting gives AES-256.
    struct Case {
        std::string fEncryption;   // the "encryption" line, or empty
        const char* fMethod;       // what 7-Zip reports
    } cases[] = {
        {"", "AES-256"},
        {"$d.encryption:=1\n", "AES-128"},
        {"$d.encryption:=2\n", "AES-192"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fMethod);
        // Clears what the previous case left, so that neither an old archive nor an old extracted
        // file can satisfy this case, and 7-Zip finds no file that it would have to ask about
        // overwriting.
        fs::remove(fDir / "enc.zip");
        fs::remove_all(fDir / "x");
        ASSERT_EQ(h.Run("$d:=Object new\n$d.password:=\"s3cret\"\n" + c.fEncryption + "$d.files:=New json array(" +
                        File("src/a.txt") + ")\nvR:=Create archive($d;" + File("enc.zip") + ")\nvOK:=vR.success"),
                  0);
        EXPECT_TRUE(h.Bool("vOK"));
        const std::string listing = Output("7zz l -slt -ps3cret " + P("enc.zip"));
        EXPECT_NE(listing.find(c.fMethod), std::string::npos) << listing;
        Output("7zz x -ps3cret -o" + P("x") + " " + P("enc.zip"));
        EXPECT_EQ(Read("x/a.txt"), "alpha alpha alpha alpha alpha");
        // The password is needed.
        EXPECT_NE(Output("7zz t -pwrong " + P("enc.zip")).find("Wrong password"), std::string::npos);
    }
    // Compression 1 stores File and Folder objects, but a File "source"
    // keeps the default level; the entry option 8 leaves invisible items out.
    ASSERT_EQ(h.Run("$d:=Object new\n$d.compression:=1\n$e:=Object new\n$e.source:=" + File("src/a.txt") +
                    "\n$e.destination:=\"in/renamed.txt\"\n$g:=Object new\n$g.source:=" + Folder("src") +
                    "\n$g.destination:=\"visible\"\n$g.option:=8\n"
                    "$d.files:=New json array(" +
                    File("src/sub/b.txt") +
                    ";$e;$g;Object new(\"source\";42);7)\n"
                    "vR:=Create archive($d;" +
                    File("mixed.zip") + ")\nvOK:=vR.success"),
              0);
    EXPECT_TRUE(h.Bool("vOK"));
    const std::string verbose = Output("unzip -v " + P("mixed.zip"));
    // Returns the columns that unzip -v prints before a name, among them the compression method.
    // With the line's newline at 100 and the name at 160 it takes 59 characters from 101. On a
    // first line rfind gives npos, and the unsigned arithmetic wraps round to start at 0.
    auto methodOf = [&verbose](const std::string& inName) {
        const size_t at = verbose.find(inName);
        if (at == std::string::npos)
            return std::string("missing");
        const size_t line = verbose.rfind('\n', at);
        return verbose.substr(line + 1, at - line - 1);
    };
    // The two leading spaces select the entry at the top of the archive; without them the search
    // could stop at visible/sub/b.txt, which also ends in b.txt.
    EXPECT_NE(methodOf("  b.txt").find("Stored"), std::string::npos) << verbose;
    EXPECT_NE(methodOf("in/renamed.txt").find("Defl"), std::string::npos) << verbose;
    EXPECT_NE(verbose.find("visible/sub/b.txt"), std::string::npos) << verbose;
    EXPECT_EQ(verbose.find("visible/.hidden"), std::string::npos) << verbose;
    EXPECT_EQ(Output("unzip -p " + P("mixed.zip") + " in/renamed.txt"), "alpha alpha alpha alpha alpha");
    // Without "files", and a missing source.
    ASSERT_EQ(h.Run("vR:=Create archive(Object new;" + File("none.zip") + ")\nvOK:=vR.success\nvText:=vR.statusText"),
              0);
    EXPECT_FALSE(h.Bool("vOK"));
    ASSERT_EQ(h.Run("vR:=Create archive(" + File("src/missing.txt") + ";" + File("none.zip") +
                    ")\nvOK:=vR.success\nvText:=vR.statusText"),
              0);
    EXPECT_FALSE(h.Bool("vOK"));
    EXPECT_NE(h.Text("vText").find("missing.txt"), std::string::npos) << h.Text("vText");
    // Checked after both failures, so neither of them may leave a file at the target path.
    EXPECT_FALSE(fs::exists(fDir / "none.zip"));
}

TEST_F(ZipCommands, TheProgressCallbackRisesToOneHundredInTheCallingProcess)
{
    // Thirty files of 20,000 bytes give 600,000 bytes to archive. The letter wraps after z, so
    // file 26 is filled with a again.
    for (int i = 0; i < 30; ++i)
        Write("many/f" + std::to_string(i) + ".txt", std::string(20000, char('a' + i % 26)));
    Harness h;
    // The callback joins two pushes with + so that one expression records both the progress value
    // and the process number. $d.by is created after the formula but before the command runs, so
    // it exists at the first call. The first loop compares each value with the one before it, so
    // equal neighbours still count as rising. The second sets vBy to -1 if a call came from
    // another process.
    ASSERT_EQ(
        h.Run("$d:=Object new\n$d.seen:=New json array\n$d.process:=Current process number\n"
              "$d.callback:=New formula(This object.seen.push($1).length+This object.by.push(Current process "
              "number).length)\n"
              "$d.by:=New json array\n"
              "$d.files:=New json array(" +
              Folder("many") + ")\nvR:=Create archive($d;" + File("p.zip") +
              ")\nvOK:=vR.success\nvCount:=$d.seen.length\nvLast:=$d.seen[$d.seen.length-1]\n"
              "vRising:=True\nFor ($i;1;$d.seen.length-1)\nIf ($d.seen[$i]<$d.seen[$i-1])\nvRising:=False\nEnd if\n"
              "End for\nvBy:=$d.by.length\n"
              "For ($i;0;$d.by.length-1)\nIf ($d.by[$i]#$d.process)\nvBy:=-1\nEnd if\nEnd for"),
        0);
    EXPECT_TRUE(h.Bool("vOK"));
    // At least two calls are required, because with a single value the loop that looks for a fall
    // would have nothing to compare.
    EXPECT_GE(h.Real("vCount"), 2);
    EXPECT_EQ(h.Real("vLast"), 100);
    // vBy holds the number of calls unless a foreign process was seen; its -1 can never equal a
    // count.
    EXPECT_EQ(h.Real("vBy"), h.Real("vCount")) << "called in the process that runs the command";
    EXPECT_TRUE(h.Bool("vRising"));
}

TEST_F(ZipCommands, ArchivesMadeByZipAreReadWithTheirPassword)
{
    // Run from inside src so that the entry names carry no src/ prefix. The -e and -P options
    // select zip's traditional encryption with the given password.
    Output("cd " + P("src") + " && zip -q -r -e -P pass " + P("trad.zip") + " a.txt sub .hidden");
    Output("cd " + P("src") + " && zip -q -r " + P("plain.zip") + " a.txt sub");
    // Stops here when zip produced nothing, so that a missing tool is not mistaken for a reading
    // error below.
    ASSERT_TRUE(fs::exists(fDir / "trad.zip"));
    Harness h;
    ASSERT_EQ(
        h.Run("$a:=Read archive(" + Q(P("trad.zip")) +
              ";\"pass\")\n$r:=$a.root\nvText:=$r.file(\"sub/b.txt\").getText()\n"
              "vNames:=\"\"\n$l:=$r.files(1)\nFor each ($f;$l)\nvNames:=vNames+$f.path+\",\"\nEnd for each\n"
              "vFolders:=$r.folders().length\nvKind:=$r.file(\"a.txt\").size\nvHidden:=$r.file(\".hidden\").hidden\n"
              "vClass:=Json stringify(Object new(\"z\";$a))"),
        0);
    EXPECT_EQ(h.Text("vText"), "beta");
    EXPECT_EQ(h.Text("vNames"), "/.hidden,/a.txt,/sub/b.txt,");   // the archive's order
    // Only sub is counted, since folders() is called without the argument that makes files(1)
    // above reach into subfolders.
    EXPECT_EQ(h.Real("vFolders"), 1);
    EXPECT_EQ(h.Real("vKind"), 29);
    EXPECT_TRUE(h.Bool("vHidden"));
    // A non-zero result from Run means that the script ended in an error.
    EXPECT_NE(h.Run("$a:=Read archive(" + Q(P("trad.zip")) + ";\"pass\")\n$a.root.file(\"a.txt\").delete()"), 0)
        << "an archive entry has no delete function";
    EXPECT_EQ(h.Text("vClass"), "{\"z\":\"[object Zip]\"}");
    // Without the password an entry cannot be read; a missing archive is null.
    ASSERT_EQ(h.Run("$a:=Read archive(" + Q(P("trad.zip")) + ")"), 0);
    EXPECT_NE(h.Run("vText:=$a.root.file(\"a.txt\").getText()"), 0);
    ASSERT_EQ(h.Run("vNull:=(Read archive(" + Q(P("nothing.zip")) + ")=Null value)"), 0);
    EXPECT_TRUE(h.Bool("vNull"));
    // Extraction of a folder and a file out of the archive.
    ASSERT_EQ(h.Run("$r:=Read archive(" + File("plain.zip") + ").root\n$c:=$r.folder(\"sub\").copyTo(" + Folder("out") +
                    ")\nvCopy:=$c.path\n$f:=$r.file(\"a.txt\").copyTo(" + Folder("out") + ")\nvFile:=$f.path"),
              0);
    EXPECT_EQ(h.Text("vCopy"), P("out/sub") + "/");
    EXPECT_EQ(Read("out/sub/b.txt"), "beta");
    EXPECT_EQ(Read("out/a.txt"), "alpha alpha alpha alpha alpha");
}

TEST_F(ZipCommands, ArchivesComparedFromBlobsAndFiles)
{
    Harness h;
    // one.zip and two.zip are made with the same argument 4, three.zip without it. The files in
    // three.zip have the same bytes but names that start with src/, so the comparison must look at
    // names as well as content.
    ASSERT_EQ(h.Run("vR:=Create archive(" + Folder("src") + ";" + File("one.zip") +
                    ";4)\n"
                    "vR:=Create archive(" +
                    Folder("src") + ";" + File("two.zip") +
                    ";4)\n"
                    "vR:=Create archive(" +
                    Folder("src") + ";" + File("three.zip") +
                    ")\n"
                    "vSame:=_8Z ZIP COMPARE(" +
                    Q(P("one.zip")) + ";" + Q(P("two.zip")) +
                    ")\n"
                    "vDiffer:=_8Z ZIP COMPARE(" +
                    Q(P("one.zip")) + ";" + Q(P("three.zip")) +
                    ")\n"
                    "vBlob:=File object(" +
                    Q(P("two.zip")) +
                    ").getContent()\n"
                    "vFromBlob:=_8Z ZIP COMPARE(vBlob;" +
                    Q(P("one.zip")) + ")"),
              0);
    EXPECT_TRUE(h.Bool("vSame"));
    EXPECT_FALSE(h.Bool("vDiffer"));
    EXPECT_TRUE(h.Bool("vFromBlob"));
    // A missing file raises error -43 instead of merely comparing as different, and the result
    // variable still reads as false.
    EXPECT_EQ(h.Run("vMissing:=_8Z ZIP COMPARE(" + Q(P("nothing.zip")) + ";vBlob)"), -43);
    EXPECT_FALSE(h.Bool("vMissing"));
}

TEST_F(ZipCommands, HostileEntryNamesNeverLeaveTheTarget)
{
    // Python's zipfile writes these names as given. Three of them climb out or are absolute:
    // ok/../../up.txt goes down one level and up two, which amounts to ../up.txt. Only
    // good/fine.txt stays inside.
    const std::string script = "import zipfile,sys\nz=zipfile.ZipFile(sys.argv[1],'w')\n"
                               "z.writestr('../evil.txt','x')\nz.writestr('/abs.txt','x')\n"
                               "z.writestr('ok/../../up.txt','x')\nz.writestr('good/fine.txt','fine')\nz.close()\n";
    // The stream is a temporary, closed at the end of this statement, so the script is complete on
    // disk before python3 reads it.
    std::ofstream(fDir / "make.py") << script;
    Output("python3 " + P("make.py") + " " + P("bad.zip"));
    ASSERT_TRUE(fs::exists(fDir / "bad.zip"));
    Harness h;
    ASSERT_EQ(h.Run("$r:=Read archive(" + Q(P("bad.zip")) +
                    ").root\nvNames:=\"\"\n$l:=$r.files(1)\n"
                    "For each ($f;$l)\nvNames:=vNames+$f.path+\",\"\nEnd for each\n"
                    "$c:=$r.copyTo(" +
                    Folder("out") + ";\"target\")\nvUp:=$r.file(\"../evil.txt\")"),
              0);
    // The three hostile names do not appear in the listing, yet the archive still opens and its
    // good entry is listed.
    EXPECT_EQ(h.Text("vNames"), "/good/fine.txt,");
    EXPECT_EQ(Read("out/target/good/fine.txt"), "fine");
    EXPECT_FALSE(fs::exists(fDir / "evil.txt"));
    EXPECT_FALSE(fs::exists(fDir / "out/evil.txt"));
    EXPECT_FALSE(fs::exists(fDir / "up.txt"));
    EXPECT_FALSE(fs::exists(fs::path("/abs.txt")));
    // A folder name that climbs out is refused.
    const int error =
        h.Run("$c:=Read archive(" + Q(P("bad.zip")) + ").root.folder(\"good\").copyTo(" + Folder("out") + ";\"..\")");
    EXPECT_NE(error, 0);
    EXPECT_FALSE(fs::exists(fDir / "fine.txt"));
}

}   // namespace

namespace {

// An entry copied out over an existing file replaces it only when its bytes
// read whole and check: a damaged entry leaves the file as it was and
// nothing beside it, and a link at the target is replaced, never written
// through.
TEST_F(ZipCommands, ACopiedEntryReplacesItsTargetOnlyWhenItReadsWhole)
{
    // Stored without compression (-0), so the file's text stands unchanged in the archive and can
    // be found and altered by a plain search.
    Output("cd " + P("src") + " && zip -q -0 " + P("stored.zip") + " a.txt");
    std::string bytes = Read("stored.zip");
    const size_t at = bytes.find("alpha alpha");
    ASSERT_NE(at, std::string::npos);
    Write("good.zip", bytes);
    bytes[at] = 'A';   // the CRC-32 no longer matches
    Write("damaged.zip", bytes);
    // An older file and a link are put in place first, so that both copies below meet an existing
    // target.
    Write("out/a.txt", "old");
    Write("victim.txt", "victim");
    fs::create_symlink(fDir / "victim.txt", fDir / "out" / "link.txt");

    Harness h;
    (void)h.Run("$f:=Read archive(" + File("damaged.zip") + ").root.file(\"a.txt\").copyTo(" + Folder("out") + ";4)");
    // The result of the run is ignored on purpose; what counts is that the old bytes are still
    // there.
    EXPECT_EQ(Read("out/a.txt"), "old");
    // rfind with position 0 tests for a prefix: it returns 0 for a name that starts with .8zpart
    // and npos for other names. No partly written copy may remain beside the target.
    for (const auto& entry : fs::directory_iterator(fDir / "out"))
        EXPECT_EQ(entry.path().filename().string().rfind(".8zpart", 0), std::string::npos) << entry.path();

    ASSERT_EQ(h.Run("$f:=Read archive(" + File("good.zip") + ").root.file(\"a.txt\")\n$c:=$f.copyTo(" + Folder("out") +
                    ";4)\n$l:=$f.copyTo(" + Folder("out") + ";\"link.txt\";4)"),
              0);
    EXPECT_EQ(Read("out/a.txt"), "alpha alpha alpha alpha alpha");
    // Three checks together show a replacement: the link is gone, its name now holds the entry's
    // bytes, and the file it pointed to is unchanged.
    EXPECT_FALSE(fs::is_symlink(fDir / "out" / "link.txt"));
    EXPECT_EQ(Read("out/link.txt"), "alpha alpha alpha alpha alpha");
    EXPECT_EQ(Read("victim.txt"), "victim");
}

}   // namespace

// An entry whose encryption the ZIP library does not support (bit 6 of its
// flags: strong encryption) is refused before it is opened, and the plain
// entry beside it still reads. The library's own failed open of such an
// entry, after another entry was read, leaks: a build with the address
// sanitizer reports it here if the entry is ever opened again.
TEST(ZipArchiveEntries, AnEntryOfAnUnsupportedEncryptionIsRefusedAndTheOthersRead)
{
    std::ifstream in(std::string(OVAK_SOURCE_DIR) + "/fuzz/seeds/zip_archive/unsupported_encryption", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file stream that fails to open does not throw, it only yields no bytes; this catches a
    // missing seed file.
    ASSERT_FALSE(bytes.empty());
    VRefPtr<VZipArchive> archive =
        AdoptRef(VZipArchive::OpenFromBytes(bytes.data(), VSize(bytes.size()), VString("pass")));
    ASSERT_TRUE(archive);
    const VZipEntryInfo* plain = nullptr;
    const VZipEntryInfo* encrypted = nullptr;
    // Bound by reference because addresses are kept: with a copy, both pointers would refer to a
    // loop variable that no longer exists.
    for (const VZipEntryInfo& entry : archive->GetEntries()) {
        if (entry.fName.ToStdString() == "a.txt")
            plain = &entry;
        else if (entry.fName.ToStdString() == "sub/b.txt")
            encrypted = &entry;
    }
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(encrypted, nullptr);
    VMemoryBuffer<> content;
    // The plain entry has to be read before the encrypted one, because the leak described above
    // needs an earlier successful read.
    EXPECT_EQ(archive->ReadEntry(*plain, content, 1u << 20), VE_OK);
    EXPECT_EQ(std::string(static_cast<const char*>(content.GetDataPtr()), content.GetDataSize()), "alpha");
    VMemoryBuffer<> refused;
    EXPECT_EQ(archive->ReadEntry(*encrypted, refused, 1u << 20), VE_ZIP_CANNOT_READ_ENTRY);
    // Clears the error context after the refused read, so that nothing from it carries over into a
    // later test in the same process.
    VErrorContext::Current().Clear();
}
