// File and Folder objects through method lines: made from POSIX and system
// paths, their computed properties and the order they are listed in, the
// read-only properties, contents and texts, copies, moves, renames,
// deletions (links never followed), aliases as symbolic links, listings in
// pre-order, and the binary form read back as the same item and database.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../support/TempFolder.h"
#include "InterpreterHarness.h"
#include "Sources/CoreRuntime/detail/VJSONFileObject.h"
#include "platform/core/VJSONBinary.h"
#include "platform/core/VJSONValue.h"
#include "interpreter/processes/V8ZProcesses.h"
#include "interpreter/processes/V8ZScheduler.h"
#include "interpreter/run/V8ZTaskLanguageBridge.h"
#include "interpreter/processes/V8ZTaskManager.h"
#include "values/context/VLanguageErrors.h"

using interp_test::Harness;
using namespace ovak;
namespace fs = std::filesystem;

namespace {

// Registered once and set up by the test framework before the first test runs, so the process
// machinery already stands when a test starts a process or waits for one to end.
class ProcessEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        // A failed Init leaves SetUp at once, and the two steps after it do not run on a task
        // manager that never started.
        ASSERT_TRUE(VTaskMgr::Init());
        new V8ZTaskManager;
        initprocesses();
    }
};
// The initialiser runs before main, early enough for the registration to count. The framework owns
// the environment from then on, and the variable exists just to give the call a place at namespace
// scope.
const auto* sEnv = ::testing::AddGlobalTestEnvironment(new ProcessEnvironment);

// Turns until every process has ended, so that their threads are joined.
void EndAllProcesses()
{
    // The limit of 10000 turns keeps a process that does not end from hanging the run. The loop
    // then gives up and the caller's own checks fail instead.
    for (int i = 0; i < 10000 && HasActive8ZTasks(); ++i)
        scanprocess(true, true);
    scanprocess(false, true);
}

// A new fixture is made for each test, so objects built in one test do not meet another's fixture.
// P, Write, Read and Q pass on to the temporary folder, and paths given to them are relative to
// it.
class FileObjects : public ::testing::Test {
protected:
    FileObjects() : fTemp("fileobj"), fDir(fTemp.Dir()) {}
    // The folder "sub" exists before every test body and serves as the ready destination for
    // copies, moves and aliases.
    void SetUp() override { fs::create_directories(fDir / "sub"); }
    std::string P(const std::string& inName) const { return fTemp.P(inName); }
    void Write(const std::string& inName, const std::string& inBytes) const { fTemp.Write(inName, inBytes); }
    std::string Read(const std::string& inName) const { return fTemp.Read(inName); }
    // The result is put straight into method text as the argument of a call, so the quotes have to
    // come with it.
    static std::string Q(const std::string& inText) { return filetest::TempFolder::Q(inText); }
    // Every error code the last run left, newest last.
    static std::vector<VError> Codes(Harness& h)
    {
        // The codes are copied out of the context because they belong to the last run. Read them
        // before the harness runs another method.
        std::vector<VError> out;
        for (const auto& e : h.Context().GetLastErrors())
            out.push_back(e->GetError());
        return out;
    }
    // Searches all the codes and not just the number Run returns, since one failing call may leave
    // several errors and the wanted one need not be the one returned.
    static bool HasCode(Harness& h, VError inCode)
    {
        for (VError code : Codes(h))
            if (code == inCode)
                return true;
        return false;
    }

    filetest::TempFolder fTemp;
    // Declared after fTemp, and so initialised after it. The constructor reads fTemp.Dir() to fill
    // this member, which would be wrong with the two declarations swapped.
    const fs::path fDir;
};

TEST_F(FileObjects, PropertiesOfFilesAndFolders)
{
    // Two dots and five bytes: the name shows which dot splits off the extension, and the contents
    // give the size checked below.
    Write("a.tar.gz", "12345");
    Write("noext", "");
    Write(".profile", "x");
    Harness h;
    // A single method reads everything and must return 0. That also proves that asking for the
    // size or the existence of a missing file raises no error.
    ASSERT_EQ(
        h.Run("$f:=File object(" + Q(P("a.tar.gz")) +
              ")\n"
              "vFull:=$f.fullName\nvName:=$f.name\nvExt:=$f.extension\nvPath:=$f.path\n"
              "vSize:=$f.size\nvExists:=$f.exists\nvIsFile:=$f.isFile\nvIsFolder:=$f.isFolder\n"
              "vParent:=$f.parent.path\nvWritable:=$f.isWritable\nvHidden:=$f.hidden\n"
              "vAlias:=$f.isAlias\nvOriginal:=$f.original.path\n$o:=Object new\n$o.f:=$f\nvText:=Json stringify($o)\n"
              "vModDate:=$f.modificationDate\nvModTime:=$f.modificationTime\n"
              "vNoExt:=File object(" +
              Q(P("noext")) +
              ").extension\n"
              "vDotName:=File object(" +
              Q(P(".profile")) +
              ").name\n"
              "vDotHidden:=File object(" +
              Q(P(".profile")) +
              ").hidden\n"
              "$m:=File object(" +
              Q(P("missing.txt")) +
              ")\n"
              "vMissingSize:=$m.size\nvMissingExists:=$m.exists\n"
              "$d:=Folder object(" +
              Q(P("sub")) +
              ")\n"
              "vDPath:=$d.path\nvDFull:=$d.fullName\nvDIsFolder:=$d.isFolder\nvDExists:=$d.exists\n"
              "vDPackage:=$d.isPackage\n"),
        0);
    EXPECT_EQ(h.Text("vFull"), "a.tar.gz");
    // The last dot splits the name. "a.tar.gz" gives the name "a.tar" and the extension ".gz",
    // which keeps its dot.
    EXPECT_EQ(h.Text("vName"), "a.tar");
    EXPECT_EQ(h.Text("vExt"), ".gz");
    EXPECT_EQ(h.Text("vPath"), P("a.tar.gz"));
    EXPECT_EQ(h.Real("vSize"), 5);
    EXPECT_TRUE(h.Bool("vExists"));
    EXPECT_TRUE(h.Bool("vIsFile"));
    EXPECT_FALSE(h.Bool("vIsFolder"));
    // The parent is a folder object, so its path ends with "/" although fDir's own text has none
    // added.
    EXPECT_EQ(h.Text("vParent"), fDir.string() + "/");
    EXPECT_TRUE(h.Bool("vWritable"));
    EXPECT_FALSE(h.Bool("vHidden"));
    EXPECT_FALSE(h.Bool("vAlias"));
    // For a file that is no alias, the original is the file itself and not null.
    EXPECT_EQ(h.Text("vOriginal"), P("a.tar.gz"));
    // Inside another object a file object is written as one text naming its class. Its properties
    // do not appear in the JSON.
    EXPECT_EQ(h.Text("vText"), "{\"f\":\"[object File]\"}");
    // The date and time depend on when the test runs, so just the kind of the one and the lower
    // bound of the other can be checked. Midnight gives 0, hence "greater or equal".
    EXPECT_EQ(h.Kind("vModDate"), CV_Date);
    EXPECT_GE(h.Real("vModTime"), 0);
    EXPECT_EQ(h.Text("vNoExt"), "");
    // A dot at the very start begins no extension. The whole of ".profile" is the name, and the
    // same dot makes the file hidden.
    EXPECT_EQ(h.Text("vDotName"), ".profile");
    EXPECT_TRUE(h.Bool("vDotHidden"));
    EXPECT_EQ(h.Real("vMissingSize"), 0);
    EXPECT_FALSE(h.Bool("vMissingExists"));
    EXPECT_EQ(h.Text("vDPath"), P("sub") + "/");   // the final "/" is added
    // The final "/" belongs to the path alone; the full name comes without it.
    EXPECT_EQ(h.Text("vDFull"), "sub");
    EXPECT_TRUE(h.Bool("vDIsFolder"));
    EXPECT_TRUE(h.Bool("vDExists"));
    EXPECT_FALSE(h.Bool("vDPackage"));
}

// Every refused call must leave null in vO, whichever error it raises. The same empty text gives
// the POSIX error by default and the system path error when 1 follows it, so the second parameter
// picks the kind of path.
TEST_F(FileObjects, UnusablePathsAndWrongParameters)
{
    Harness h;
    struct Case {
        std::string fCall;
        VError fError;   // 0: none
    } cases[] = {
        {"File object(" + Q(P("sub") + "/") + ")", VE_FIFO_BAD_POSIX_PATH},
        {"File object(\"\")", VE_FIFO_BAD_POSIX_PATH},
        {"File object(\"relative.txt\")", VE_FIFO_BAD_POSIX_PATH},
        {"Folder object(\"\")", VE_FIFO_BAD_POSIX_PATH},
        {"File object(\"\";1)", VE_FIFO_BAD_SYSTEM_PATH},
        {"File object(True)", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fCall);
        const int error = h.Run("vO:=" + c.fCall);
        // A parameter of the wrong type is the quiet case: True raises nothing, yet the result is
        // still null.
        if (c.fError != 0)
            EXPECT_TRUE(HasCode(h, c.fError));
        else
            EXPECT_EQ(error, 0);
        // The null test is a run of its own and comes after HasCode, because the codes are those
        // of the last run.
        ASSERT_EQ(h.Run("vNull:=(vO=Null value)"), 0);
        EXPECT_TRUE(h.Bool("vNull"));
    }
}

TEST_F(FileObjects, PropertyNamesComeInTheirOrderAndOnlyHiddenIsWritable)
{
    Write("a.txt", "a");
    Harness h;
    // "For each" over a file or folder object walks its property names, and each is added with a
    // comma, which is why the expected texts end with one. The write to hidden is in the same
    // method, so a refusal would show in the result of Run.
    ASSERT_EQ(h.Run("$f:=File object(" + Q(P("a.txt")) +
                    ")\nvNames:=\"\"\n"
                    "For each ($n;$f)\nvNames:=vNames+$n+\",\"\nEnd for each\n"
                    "$d:=Folder object(" +
                    Q(P("sub")) +
                    ")\nvFolderNames:=\"\"\n"
                    "For each ($n;$d)\nvFolderNames:=vFolderNames+$n+\",\"\nEnd for each\n"
                    "$f.hidden:=True\n"),
              0);
    EXPECT_EQ(h.Text("vNames"), "fullName,name,extension,path,platformPath,original,isAlias,isFolder,isFile,parent,"
                                "modificationDate,modificationTime,creationDate,creationTime,size,exists,"
                                "isWritable,hidden,");
    // Folders have their own order: original comes near the end and not after platformPath. They
    // list isPackage but not isAlias, size or isWritable.
    EXPECT_EQ(h.Text("vFolderNames"), "fullName,name,extension,path,platformPath,isFolder,isFile,parent,"
                                      "modificationDate,modificationTime,creationDate,creationTime,exists,hidden,"
                                      "original,isPackage,");
    // Writing any other property is expected to fail, here shown with name, and gives -10702.
    EXPECT_EQ(h.Run("$f:=File object(" + Q(P("a.txt")) + ")\n$f.name:=\"b\""), -10702);
}

TEST_F(FileObjects, ContentsAndTexts)
{
    // The length is passed because the first byte is zero. Without it the string would end there
    // and be empty.
    Write("in.bin", std::string("\x00\x01\xFF", 3));
    Harness h;
    // vB is used again by the setContent run below, so it has to be a variable that outlives this
    // method, unlike the "$" names.
    ASSERT_EQ(h.Run("$f:=File object(" + Q(P("in.bin")) + ")\nvB:=$f.getContent()\nvSize:=Blob length(vB)"), 0);
    ASSERT_EQ(h.Run("$o:=File object(" + Q(P("new.txt")) +
                    ")\nvE:=Character of code(233)\n"
                    "vWrote:=$o.setText(\"h\"+vE;\"windows-1252\")\nvBack:=$o.getText(\"windows-1252\")"),
              0);
    ASSERT_EQ(h.Run("vUTF8:=File object(" + Q(P("u.txt")) + ").setText(vE)"), 0);
    ASSERT_EQ(h.Run("$c:=File object(" + Q(P("copy.bin")) + ")\nvSet:=$c.setContent(vB)"), 0);
    EXPECT_EQ(h.Real("vSize"), 3);
    EXPECT_TRUE(h.Bool("vWrote"));
    // Character 233 is one byte, E9, in windows-1252. Read back with the same set it becomes the
    // two UTF-8 bytes C3 A9 the harness reports.
    EXPECT_EQ(Read("new.txt"), "h\xE9");
    EXPECT_EQ(h.Text("vBack"), "h\xC3\xA9");
    // Without a character set, setText writes UTF-8, and no byte order mark stands before the
    // text.
    EXPECT_EQ(Read("u.txt"), "\xC3\xA9");
    EXPECT_TRUE(h.Bool("vSet"));
    // The zero byte and FF, which is not valid UTF-8, both survive, so contents pass through
    // without any text conversion.
    EXPECT_EQ(Read("copy.bin"), std::string("\x00\x01\xFF", 3));
    // An unknown character set reads nothing and writes nothing.
    EXPECT_EQ(h.Run("vT:=File object(" + Q(P("u.txt")) + ").getText(\"no-such-set\")"), -10512);
    EXPECT_EQ(h.Text("vT"), "");
    EXPECT_EQ(h.Run("vW:=File object(" + Q(P("v.txt")) + ").setText(\"x\";\"no-such-set\")"), -10512);
    // The set is refused before a file is made; not even an empty one is left behind.
    EXPECT_FALSE(fs::exists(fDir / "v.txt"));
}

TEST_F(FileObjects, CopyMoveRenameCreateDelete)
{
    // The two files of the same name differ in contents, so reading sub/a.txt afterwards tells
    // whether the copy replaced it.
    Write("a.txt", "A");
    Write("sub/a.txt", "old");
    Harness h;
    // These are pieces of method text, not objects. Each use builds a new object from the path, so
    // no state carries over between calls.
    const std::string file = "File object(" + Q(P("a.txt")) + ")";
    const std::string sub = "Folder object(" + Q(P("sub")) + ")";
    // Without the overwrite option an existing target stays, the error is
    // raised with the copy message and the target object still comes back.
    const int refused = h.Run("$c:=" + file + ".copyTo(" + sub + ")\nvPath:=$c.path");
    // Any nonzero error will do here. What matters is that the old contents are still there on the
    // next line.
    EXPECT_NE(refused, 0);
    EXPECT_EQ(Read("sub/a.txt"), "old");
    // After the folder, the number 4 allows overwriting, while a text gives the copy a new name.
    // The copy b.txt is then renamed to c.txt, which the moves below need. Neither folder of
    // "deep/er" exists before create, which makes them both.
    ASSERT_EQ(h.Run("$c:=" + file + ".copyTo(" + sub +
                    ";4)\nvPath:=$c.path\n"
                    "$n:=" +
                    file + ".copyTo(" + sub +
                    ";\"b.txt\")\nvNamed:=$n.fullName\n"
                    "$r:=File object(" +
                    Q(P("sub/b.txt")) +
                    ").rename(\"c.txt\")\nvRenamed:=$r.fullName\n"
                    "vCreated:=File object(" +
                    Q(P("deep/er/new.txt")) +
                    ").create()\n"
                    "vAgain:=File object(" +
                    Q(P("deep/er/new.txt")) + ").create()\n"),
              0);
    EXPECT_EQ(Read("sub/a.txt"), "A");
    EXPECT_EQ(h.Text("vPath"), P("sub/a.txt"));
    EXPECT_EQ(h.Text("vNamed"), "b.txt");
    EXPECT_EQ(h.Text("vRenamed"), "c.txt");
    EXPECT_TRUE(fs::exists(fDir / "sub/c.txt"));
    EXPECT_TRUE(h.Bool("vCreated"));
    // Creating a file that already exists gives false without an error, as the whole method still
    // returned 0.
    EXPECT_FALSE(h.Bool("vAgain"));
    // A move onto an existing name fails with the move message and gives null.
    const int moveError = h.Run("$m:=File object(" + Q(P("sub/c.txt")) + ").moveTo(" + sub +
                                ";\"a.txt\")\n"
                                "vNull:=($m=Null value)");
    EXPECT_NE(moveError, 0);
    ASSERT_EQ(h.Run("vNull:=($m=Null value)"), 0);
    EXPECT_TRUE(h.Bool("vNull"));
    // P("") is the temporary folder itself, so the file moves up one level. The move that failed
    // above must have left sub/c.txt in place for this one to work. The path is kept in vMoved
    // before the file is deleted.
    ASSERT_EQ(h.Run("$m:=File object(" + Q(P("sub/c.txt")) + ").moveTo(Folder object(" + Q(P("")) +
                    "))\nvMoved:=$m.path\nFile object(" + Q(P("c.txt")) + ").delete()"),
              0);
    EXPECT_EQ(h.Text("vMoved"), P("c.txt"));
    EXPECT_FALSE(fs::exists(fDir / "c.txt"));
    // Deleting a missing file raises -47.
    EXPECT_EQ(h.Run("File object(" + Q(P("none.txt")) + ").delete()"), -47);
    // A destination that is no Folder object.
    (void)h.Run("$x:=" + file + ".copyTo(" + file + ")");
    // Passing a file object as destination is refused by its class, even though the object itself
    // is valid.
    EXPECT_TRUE(HasCode(h, VE_FIFO_NOT_A_FOLDER_OBJECT));
}

TEST_F(FileObjects, FolderListingsAreInPreOrderAndSkipInvisibleOnRequest)
{
    // The tree is A with a.txt, .hidden and B; B with b.txt and C; C with c.txt. That is four
    // files on three levels, one of them invisible.
    Write("A/a.txt", "a");
    Write("A/B/b.txt", "b");
    Write("A/.hidden", "h");
    Write("A/B/C/c.txt", "c");
    Harness h;
    const std::string a = "Folder object(" + Q(P("A")) + ")";
    // Option 1 goes down into subfolders and adding 8 leaves out invisible items.
    ASSERT_EQ(h.Run("vFiles:=\"\"\n$l:=" + a +
                    ".files(1)\nFor each ($x;$l)\nvFiles:=vFiles+$x.fullName+\",\"\nEnd for each\n"
                    "vVisible:=" +
                    a + ".files(1+8).length\nvTop:=" + a +
                    ".files().length\n"
                    "vFolders:=\"\"\n$k:=" +
                    a +
                    ".folders(1)\nFor each ($x;$k)\nvFolders:=vFolders+$x.fullName+\",\"\nEnd for each\n"
                    "vSame:=(" +
                    a + ".folder(\"B\").path=" + a +
                    ".folder(\"B/\").path)\n"
                    "vRel:=" +
                    a + ".file(\"B/b.txt\").exists\n"),
              0);
    // The files of a subfolder come before the folder's own: C's, then B's, then A's, where
    // ".hidden" precedes "a.txt". In the folder list a folder comes before those inside it, B
    // before C.
    EXPECT_EQ(h.Text("vFiles"), "c.txt,b.txt,.hidden,a.txt,");
    // Four files less ".hidden" gives 3. Without options just A's own two files count, and the
    // invisible one is among them.
    EXPECT_EQ(h.Real("vVisible"), 3);
    EXPECT_EQ(h.Real("vTop"), 2);
    EXPECT_EQ(h.Text("vFolders"), "B,C,");
    // A child folder may be named with or without the final "/" and gives the same path.
    EXPECT_TRUE(h.Bool("vSame"));
    EXPECT_TRUE(h.Bool("vRel"));
    (void)h.Run("$x:=" + a + ".file(\"/etc/passwd\")");
    // A child's path has to be relative. An absolute one is refused and does not replace the
    // folder's own path.
    EXPECT_TRUE(HasCode(h, VE_FIFO_BAD_POSIX_PATH));
}

TEST_F(FileObjects, FolderCopiesAndDeletionsNeverFollowLinks)
{
    Write("keep/precious.txt", "p");
    Write("A/x.txt", "x");
    // The link inside A points at a folder outside it. Copying or deleting through the link would
    // touch precious.txt, and that is what the checks look for.
    fs::create_directory_symlink(fDir / "keep", fDir / "A/link");
    Harness h;
    const std::string a = "Folder object(" + Q(P("A")) + ")";
    // The steps depend on their order: the copy is taken while A exists, delete(1) removes A with
    // its contents, and the second delete meets a folder already gone.
    ASSERT_EQ(h.Run("$c:=" + a + ".copyTo(Folder object(" + Q(P("sub")) +
                    "))\nvCopy:=$c.path\n"
                    "vDeleted:=" +
                    a + ".delete(1)\nvMissing:=" + a +
                    ".delete()\n"
                    "vNotEmpty:=Folder object(" +
                    Q(P("keep")) +
                    ").delete()\n"
                    "vCreated:=Folder object(" +
                    Q(P("n/m")) + ").create()\n"),
              0);
    // The folder is copied into the destination under its own name; its contents are not poured
    // into "sub".
    EXPECT_EQ(h.Text("vCopy"), P("sub/A") + "/");
    EXPECT_TRUE(fs::is_symlink(fDir / "sub/A/link")) << "a link is copied as a link";
    EXPECT_EQ(Read("sub/A/x.txt"), "x");
    EXPECT_TRUE(h.Bool("vDeleted"));
    // Deleting a missing folder counts as success, unlike a missing file, which raises -47.
    EXPECT_TRUE(h.Bool("vMissing"));
    // Without option 1 a folder that has contents stays and the call gives false, with no error
    // raised.
    EXPECT_FALSE(h.Bool("vNotEmpty"));
    EXPECT_TRUE(fs::exists(fDir / "keep/precious.txt")) << "deleting with content never enters a link";
    EXPECT_TRUE(h.Bool("vCreated"));
    EXPECT_TRUE(fs::is_directory(fDir / "n/m"));
}

TEST_F(FileObjects, AliasesAreSymbolicLinks)
{
    Write("target.txt", "t");
    Harness h;
    // An empty alias name takes the name of the target, so the first link becomes sub/target.txt.
    // The second is named "dl" and points at a folder.
    ASSERT_EQ(h.Run("$a:=File object(" + Q(P("target.txt")) + ").createAlias(Folder object(" + Q(P("sub")) +
                    ");\"\")\nvAlias:=$a.isAlias\nvPath:=$a.path\nvOriginal:=$a.original.path\n"
                    "$d:=Folder object(" +
                    Q(P("sub")) + ").createAlias(Folder object(" + Q(P("")) +
                    ");\"dl\")\n"
                    "vFolderOriginal:=$d.original.isFolder\n"),
              0);
    EXPECT_TRUE(h.Bool("vAlias"));
    EXPECT_EQ(h.Text("vPath"), P("sub/target.txt"));
    // Asked of the file system directly, so the test does not rest on isAlias alone.
    EXPECT_TRUE(fs::is_symlink(fDir / "sub/target.txt"));
    EXPECT_EQ(h.Text("vOriginal"), P("target.txt"));
    EXPECT_TRUE(h.Bool("vFolderOriginal"));
}

TEST_F(FileObjects, BinaryFormGivesBackTheSameItemAndDatabase)
{
    Harness h;
    // No a.txt is written in this test. The object holds a path, and its binary form needs no file
    // on disk.
    ASSERT_EQ(h.Run("vF:=File object(" + Q(P("a.txt")) + ")\nvD:=Folder object(" + Q(P("sub")) + ")"), 0);
    const auto* cell = h.Cell("vF");
    ASSERT_NE(cell, nullptr);
    // The pointers are read from the cells of vF and vD and the test releases neither. Both
    // variables must keep their objects until the loop has ended.
    VJSONObject* file = cv_Get<VJSONObject*>(*cell, kCVOffPayload);
    VJSONObject* folder = cv_Get<VJSONObject*>(*h.Cell("vD"), kCVOffPayload);
    ASSERT_NE(file, nullptr);
    ASSERT_NE(folder, nullptr);
    for (VJSONObject* object : {file, folder}) {
        std::string bytes;
        VJSONBinaryWriter writer;
        ASSERT_EQ(writer.StreamValue(VJSONValue(object), bytes), VE_OK);
        // Tag 9, the signature, then L (8), kind (4), P (4) and the path.
        const std::string path = object == file ? P("a.txt") : P("sub") + "/";
        // The first 6 bytes are "JSNB", the version and the tag; the last 4 are the length of the
        // database identifier. A path of 10 characters needs 6+4+8+4+4+20+4 = 50 bytes. Checking
        // this first keeps the reads below inside the buffer.
        ASSERT_GE(bytes.size(), 6u + 4 + 8 + 4 + 4 + 2 * path.size() + 4);
        const size_t at = 5;   // after "JSNB" and the version
        EXPECT_EQ(uint8_t(bytes[at]), kJSONBinaryTag_ImplObject);
        uint64_t length = 0;
        // The length starts after the tag (1 byte) and the signature (4). It is copied because
        // that offset, 10, is not aligned for a 64-bit read.
        std::memcpy(&length, bytes.data() + at + 5, 8);
        // The length counts the body that follows it and not itself. Each path character takes two
        // bytes, so 10 characters give 4+4+20+4 = 32.
        EXPECT_EQ(length, 4 + 4 + 2 * path.size() + 4);   // the host database's identifier is empty
        VJSONBinaryImporter importer(bytes.data(), bytes.size());
        VJSONValue back;
        ASSERT_EQ(importer.GetValue(back), VE_OK);
        VJSONObject* read = back.GetObject();
        ASSERT_NE(read, nullptr);
        // For the folder this includes the final "/", so the path comes back exactly as the object
        // held it.
        EXPECT_EQ(read->GetProperty(VString("path")).GetStringPtr()->ToStdString(), path);
        EXPECT_EQ(fileobject::GetDatabaseOfObject(read), fileobject::GetDatabaseOfObject(object));
        VString className;
        ASSERT_TRUE(read->GetImpl()->IJSON_GetClassName(className));
        EXPECT_EQ(className.ToStdString(), object == file ? "File" : "Folder");
    }
    // Lengths beyond the bytes give no object.
    const uint8_t damaged[] = {0, 0, 0, 0, 0xFF, 0xFF, 0, 0, 'a', 0};
    // The factory is fetched by its signature and called directly, so the damaged bytes reach it
    // without the importer's own checks in between.
    VJSONBinaryObjectFactory factory = GetJSONBinaryObjectFactory(FourCC("JFil"));
    ASSERT_NE(factory, nullptr);
    // Starts as VE_OK so that an error found afterwards can only come from the factory.
    VError err = VE_OK;
    EXPECT_EQ(factory(FourCC("JFil"), damaged, sizeof damaged, err), nullptr);
    EXPECT_NE(err, VE_OK);
}

TEST_F(FileObjects, AFileObjectInASharedObjectIsReadInAnotherProcess)
{
    Write("shared.txt", "s");
    Harness h;
    // The reader runs in another process and hands its results back through the shared object,
    // from inside Use.
    h.AddMethod("reader", "Use ($1)\n$f:=$1.file\n$1.path:=$f.path\n$1.size:=$f.size\n$1.class:=$f.isFile\nEnd Use");
    ASSERT_EQ(h.Run("vS:=New shared object\nUse (vS)\nvS.file:=File object(" + Q(P("shared.txt")) +
                    ")\nEnd Use\nvP:=Start new process(\"reader\";0;\"reader\";vS)"),
              0);
    // Until the processes have ended, the reader may not have run, and the properties read next
    // would not be there.
    EndAllProcesses();
    ASSERT_EQ(h.Run("vPath:=vS.path\nvSize:=vS.size\nvIsFile:=vS.class"), 0);
    EXPECT_EQ(h.Text("vPath"), P("shared.txt"));
    // The file holds the single byte "s". The size is therefore asked of the disk by the reader's
    // process.
    EXPECT_EQ(h.Real("vSize"), 1);
    EXPECT_TRUE(h.Bool("vIsFile"));
}

}   // namespace
