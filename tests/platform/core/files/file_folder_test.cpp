// Files and folders on disk: creation, atomic whole-content writes and their
// modes, renaming and moving without overwriting, copying, links, deletion
// that never follows links, kinds by extension, and the errors they push.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <sstream>

#include "files_fixture.h"
#include "platform/core/VFile.h"
#include "platform/core/VFileError.h"
#include "platform/core/VFileKind.h"
#include "platform/core/VFolder.h"
#include "tests/support/ProgramOutput.h"
#include "toolbox/detail/StThrowError.h"

namespace ovak {
namespace {

using testing::S;

// Adds a permission check to the temporary-folder fixture. Every test starts in a folder of its
// own, so file names can be reused between tests without clashing.
class FileTest : public testing::TempFolderTest {
protected:
    // Reads the mode with stat, which follows links, so a link would report the mode of its
    // target. The mask keeps the nine permission bits and drops the file type, which lets callers
    // compare with plain values such as 0600.
    mode_t ModeOf(const std::string& inRelative)
    {
        struct stat st;
        EXPECT_EQ(::stat(P(inRelative).c_str(), &st), 0);
        return st.st_mode & 0777;
    }
};

TEST_F(FileTest, CreateRefusesExistingFilesUnlessAskedToOverwrite)
{
    // A VFile is just a path until something is done with it, so building one for a missing file
    // is fine and leaves the disk alone.
    VFile file(Path("new.txt"));
    EXPECT_FALSE(file.Exists());
    ASSERT_EQ(file.Create(), VE_OK);
    EXPECT_TRUE(file.Exists());
    EXPECT_EQ(file.Create(), VE_FILE_ALREADY_EXISTS);
    // Text is put in first so that the empty read below proves that overwriting cuts the old
    // content instead of merely accepting the existing file.
    WriteFile("new.txt", "content");
    ASSERT_EQ(file.Create(FCR_Overwrite), VE_OK);
    EXPECT_EQ(Read(P("new.txt")), "");

    VFile deep(Path("a/b/c.txt"));
    // Neither a nor a/b exists yet. Without FCR_CreateFolders the missing parent is reported and
    // no folders are made, so the next call still starts from nothing.
    EXPECT_EQ(deep.Create(), VE_FILE_NOT_FOUND);
    ASSERT_EQ(deep.Create(FCR_CreateFolders | FCR_Private), VE_OK);
    EXPECT_EQ(ModeOf("a/b/c.txt"), 0600u);
}

TEST_F(FileTest, WholeContentWritesAreAtomicAndKeepModes)
{
    VFile file(Path("doc.json"));
    const std::string first = "{\"a\":1}";
    ASSERT_EQ(file.SetContent(first.data(), first.size()), VE_OK);
    EXPECT_EQ(Read(P("doc.json")), first);
    // The process mask can only be read by setting it, so the first call installs 022 and returns
    // the old value, and the second puts the old value back. With a mask of 022 the expected mode
    // is 0664 & ~022 = 0644.
    mode_t mask = ::umask(022);
    ::umask(mask);
    EXPECT_EQ(ModeOf("doc.json"), 0664u & ~mask);   // under the umask, never world-writable

    // The file gets a mode of its own before the second write. An atomic write replaces the file
    // with a new one, which would fall back to the default mode unless the old mode were carried
    // over.
    ASSERT_EQ(::chmod(P("doc.json").c_str(), 0640), 0);
    ASSERT_EQ(file.SetContent("2", 1), VE_OK);
    EXPECT_EQ(Read(P("doc.json")), "2");
    EXPECT_EQ(ModeOf("doc.json"), 0640u);

    // No temporary file is left behind.
    VFolder root(fRoot);
    std::vector<VRefPtr<VFile>> files;
    std::vector<VRefPtr<VFolder>> folders;
    ASSERT_EQ(root.GetContents(files, folders), VE_OK);
    // Only doc.json has been written so far, so a second entry would be a leftover of one of the
    // two writes. This has to run before the files below are made.
    ASSERT_EQ(files.size(), 1u);

    VFile secret(Path("credentials"));
    // The third argument says whether a missing file may be made. It is true here, so credentials
    // appears with its private mode; with false below, the write fails and creates nothing.
    ASSERT_EQ(secret.SetContent("k", 1, true, FCR_Private), VE_OK);
    EXPECT_EQ(ModeOf("credentials"), 0600u);

    VFile missing(Path("missing"));
    EXPECT_EQ(missing.SetContent("x", 1, false), VE_FILE_NOT_FOUND);
    EXPECT_FALSE(missing.Exists());

    VMemoryBuffer<> back;
    ASSERT_EQ(file.GetContent(back), VE_OK);
    // The length is passed explicitly, because the bytes in the buffer are not known to end with a
    // zero.
    EXPECT_EQ(std::string(static_cast<const char*>(back.GetDataPtr()), back.GetDataSize()), "2");
}

TEST_F(FileTest, WritingThroughALinkKeepsTheLink)
{
    WriteFile("target.txt", "old");
    ASSERT_EQ(::symlink(P("target.txt").c_str(), P("link.txt").c_str()), 0);
    VFile link(Path("link.txt"));
    EXPECT_TRUE(link.IsAliasFile());
    // Renaming a new file over the link's own path would turn link.txt into a plain file and leave
    // target.txt at "old". The checks below cover both halves: the link is still a link, and the
    // target has the new text.
    ASSERT_EQ(link.SetContent("new", 3), VE_OK);
    EXPECT_TRUE(link.IsAliasFile());
    EXPECT_EQ(Read(P("target.txt")), "new");
    VFilePath resolved;
    ASSERT_EQ(link.ResolveAlias(resolved), VE_OK);
    VFilePath expected = Path("target.txt");
    // The result is checked by containment and last name, not by its whole text, so the test also
    // holds where the temporary path itself runs through a link.
    EXPECT_TRUE(resolved.IsInside(fRoot, true));
    VString name;
    resolved.GetName(name);
    EXPECT_EQ(S(name), "target.txt");

    VFile alias(Path("made-alias"));
    // The object is the link to be made and the argument is the file it points to.
    ASSERT_EQ(alias.CreateAlias(expected), VE_OK);
    EXPECT_TRUE(alias.IsAliasFile());
}

TEST_F(FileTest, TextContentWithCharacterSetsAndLineEnds)
{
    VFile file(Path("t.txt"));
    // The é is one UTF-16 unit but two bytes in UTF-8, c3 a9, and the line end stays a single \n.
    // Reading back must restore the same text.
    ASSERT_EQ(file.SetContentAsString(VString(u"caf\u00e9\nline")), VE_OK);
    EXPECT_EQ(Read(P("t.txt")), "caf\xc3\xa9\nline");
    VString text;
    ASSERT_EQ(file.GetContentAsString(text), VE_OK);
    EXPECT_TRUE(text.EqualToStringRaw(VString(u"caf\u00e9\nline")));

    // EF BB BF is the UTF-8 byte order mark, so five bytes on disk give two characters. The last
    // escape ends at 'h' because that is not a hex digit.
    WriteFile("bom.txt", "\xEF\xBB\xBFhi");
    VFile bom(Path("bom.txt"));
    ASSERT_EQ(bom.GetContentAsString(text), VE_OK);
    EXPECT_EQ(S(text), "hi");   // the mark is not text
}

TEST_F(FileTest, RenameMoveAndCopyNeverOverwriteUnlessAsked)
{
    WriteFile("a.txt", "A");
    WriteFile("b.txt", "B");
    MakeDir("sub");
    VFile a(Path("a.txt"));

    EXPECT_EQ(a.Rename(VString("b.txt")), VE_FILE_ALREADY_EXISTS);
    EXPECT_EQ(Read(P("b.txt")), "B");
    // Rename takes a bare name. A text that walks to another folder is refused as a bad parameter,
    // so Rename cannot be used as a move.
    EXPECT_EQ(a.Rename(VString("../x.txt")), VE_INVALID_PARAMETER);

    VFile* renamed = nullptr;
    ASSERT_EQ(a.Rename(VString("c.txt"), &renamed), VE_OK);
    // The out parameter hands over a reference that the caller owns. AdoptRef takes it without
    // adding another count; the same holds for the moved file below.
    VRefPtr<VFile> c = AdoptRef(renamed);
    // The object a keeps its old path after the rename, so it now names a missing file. The
    // renamed file is reached through c from here on.
    EXPECT_FALSE(a.Exists());
    EXPECT_EQ(Read(P("c.txt")), "A");

    VFile* moved = nullptr;
    // Moving to a folder keeps the file's name, so c.txt ends up as sub/c.txt.
    ASSERT_EQ(c->Move(VFolder(Path("sub/")), &moved), VE_OK);
    VRefPtr<VFile> inSub = AdoptRef(moved);
    EXPECT_EQ(S(inSub->GetPath().GetPath()), P("sub/c.txt"));

    VFile b(Path("b.txt"));
    EXPECT_EQ(b.CopyTo(Path("sub/c.txt")), VE_FILE_ALREADY_EXISTS);
    EXPECT_EQ(Read(P("sub/c.txt")), "A");
    // A distinctive mode is set on the source so that the check after the copy shows that the mode
    // travels with the content, even onto a file that already existed.
    ASSERT_EQ(::chmod(P("b.txt").c_str(), 0600), 0);
    ASSERT_EQ(b.CopyTo(Path("sub/c.txt"), nullptr, true), VE_OK);
    EXPECT_EQ(Read(P("sub/c.txt")), "B");
    EXPECT_EQ(ModeOf("sub/c.txt"), 0600u);
    EXPECT_TRUE(b.Exists());

    ASSERT_EQ(b.Move(Path("sub/c.txt"), nullptr, true), VE_OK);
    EXPECT_FALSE(b.Exists());
    // inSub holds only the path sub/c.txt, so this deletes the file that the move from b just put
    // there. Deleting again reports the missing file instead of passing quietly.
    ASSERT_EQ(inSub->Delete(), VE_OK);
    EXPECT_EQ(inSub->Delete(), VE_FILE_NOT_FOUND);
}

TEST_F(FileTest, SizeAndTimes)
{
    WriteFile("s.bin", "12345");
    VFile f(Path("s.bin"));
    int64_t size = 0;
    ASSERT_EQ(f.GetSize(size), VE_OK);
    EXPECT_EQ(size, 5);
    ASSERT_EQ(f.SetTimeAttributes(1000000000000LL, 0), VE_OK);
    VFileTimes times;
    ASSERT_EQ(f.GetTimeAttributes(times), VE_OK);
    EXPECT_EQ(times.fModification, 1000000000000LL);
    EXPECT_GT(times.fLastAccess, 0);
}

TEST_F(FileTest, VolumeFreeSpaceAgreesWithDf)
{
    WriteFile("data.bin", "12345");
    // With -B1 df prints plain bytes, and --output fixes the two columns and their order. Giving
    // it the file's path makes it report the file system that holds the file.
    const auto df = testsupport::ProgramOutput({"df", "-B1", "--output=size,avail", P("data.bin")});
    if (!df)
        GTEST_SKIP() << "no df program";
    std::istringstream lines(*df);
    std::string header;
    int64_t dfTotal = -1, dfAvailable = -1;
    // The header has to be taken off first, since its words would make the number extraction fail.
    // If extraction fails anyway, dfTotal is not above zero and the assertion stops the test.
    std::getline(lines, header);
    lines >> dfTotal >> dfAvailable;
    ASSERT_GT(dfTotal, 0);

    int64_t free = -1, total = -1;
    ASSERT_EQ(VFile(Path("data.bin")).GetVolumeFreeSpace(&free, &total), VE_OK);
    EXPECT_EQ(total, dfTotal);
    // Other programs write meanwhile: within 256 MiB.
    EXPECT_NEAR(double(free), double(dfAvailable), double(256 << 20));

    // A file not made yet is asked through its folder; without quotas the
    // blocks kept for the administrator count as free too.
    int64_t freeOfNew = -1, allFree = -1;
    ASSERT_EQ(VFile(Path("not-yet.bin")).GetVolumeFreeSpace(&freeOfNew, nullptr), VE_OK);
    EXPECT_NEAR(double(freeOfNew), double(free), double(256 << 20));
    ASSERT_EQ(VFile(Path("data.bin")).GetVolumeFreeSpace(&allFree, nullptr, false), VE_OK);
    // The slack is added to the left side because space may be used up between the two calls,
    // which could leave the later figure slightly smaller.
    EXPECT_GE(allFree + int64_t(256 << 20), free);

    // Both variables still hold figures from the earlier call, so the zeros below prove that a
    // failing call resets its outputs.
    EXPECT_NE(VFile(Path("missing-folder/x.bin")).GetVolumeFreeSpace(&free, &total), VE_OK);
    EXPECT_EQ(free, 0);
    EXPECT_EQ(total, 0);
}

TEST_F(FileTest, FailuresPushFileErrorsWithThePath)
{
    VFile missing(Path("nope.txt"));
    int64_t size = 0;
    EXPECT_EQ(missing.GetSize(size), VE_FILE_NOT_FOUND);
    // SetUp cleared the error context, so the last entry comes from GetSize. The cast gives null
    // for any other error class, and the assertion stops the test before the pointer is used.
    auto* err = dynamic_cast<VFileError*>(VErrorContext::Current().GetLast());
    ASSERT_NE(err, nullptr);
    EXPECT_EQ(err->GetError(), VE_FILE_NOT_FOUND);
    EXPECT_EQ(err->GetPath(), Path("nope.txt"));
    // The system's own error code is kept next to the VE_ code, so the cause at system level is
    // not lost.
    EXPECT_EQ(err->GetNativeError(), VError(ENOENT));
    VString bagPath;
    ASSERT_TRUE(err->GetString("path", bagPath));
    EXPECT_EQ(S(bagPath), P("nope.txt"));
    VString text;
    err->GetErrorDescription(text);
    EXPECT_NE(S(text).find(P("nope.txt")), std::string::npos);
}

TEST_F(FileTest, FileErrorScopePushesOnceOnEarlyReturn)
{
    VFile file(Path("scoped"));
    auto work = [&](bool inEarly) {
        // The scope lives only inside the lambda, so by the time work returns it is gone and must
        // have left exactly one error. It takes the path from the file it was given.
        StThrowError<VFileError> scope(&file, VE_FILE_CANNOT_WRITE);
        if (inEarly)
            return 1;
        return 2;
    };
    EXPECT_EQ(work(true), 1);
    ASSERT_EQ(VErrorContext::Current().GetCount(), 1u);
    auto* err = dynamic_cast<VFileError*>(VErrorContext::Current().GetLast());
    ASSERT_NE(err, nullptr);
    EXPECT_EQ(err->GetPath(), file.GetPath());
    { StThrowError<VFileError> byPath(Path("other"), VE_FILE_NOT_FOUND); }
    // The braces above end the second scope at once, which raises the count from 1 to 2. That form
    // takes a path instead of a file.
    EXPECT_EQ(VErrorContext::Current().GetCount(), 2u);
    EXPECT_EQ(VErrorContext::Current().GetLastErrorCode(), VE_FILE_NOT_FOUND);
}

TEST_F(FileTest, KindsByExtension)
{
    // Kinds are kept in a registry shared by the whole process, so both must be unregistered at
    // the end or other tests would see them. The second kind names the first as its parent by ID.
    VFileKind::RegisterKind(AdoptRef(new VFileKind(VString("test.json"), VString("JSON"), {VString("json")})));
    VFileKind::RegisterKind(AdoptRef(new VFileKind(VString("test.project"), VString("Project"),
                                                   {VString("8ZProject")}, {VString("test.json")})));
    VFile project(Path("Base.8zproject"));
    // The file does not exist; the extension alone decides. "8zproject" matches the registered
    // "8ZProject", so case is ignored.
    VRefPtr<VFileKind> kind = AdoptRef(project.RetainFileKind());
    ASSERT_TRUE(kind);
    EXPECT_EQ(S(kind->GetID()), "test.project");
    EXPECT_TRUE(project.ConformsTo(VString("test.json")));   // through the parent kind
    EXPECT_FALSE(VFile(Path("notes.txt")).ConformsTo(VString("test.json")));
    VFileKind::UnregisterKind(VString("test.project"));
    VFileKind::UnregisterKind(VString("test.json"));
    EXPECT_FALSE(VRefPtr<VFileKind>(AdoptRef(project.RetainFileKind())));
}

class FolderTest : public testing::TempFolderTest {};

TEST_F(FolderTest, CreateRecursiveAndDelete)
{
    VFolder deep(Path("x/y/z/"));
    // Create makes a single level, and x/y is missing. CreateRecursive makes the whole chain and
    // accepts a folder that is already there, while Create reports it.
    EXPECT_EQ(deep.Create(), VE_FOLDER_CANNOT_CREATE);
    ASSERT_EQ(deep.CreateRecursive(), VE_OK);
    EXPECT_TRUE(deep.Exists());
    EXPECT_EQ(deep.CreateRecursive(), VE_OK);
    EXPECT_EQ(deep.Create(), VE_FILE_ALREADY_EXISTS);
    EXPECT_TRUE(deep.IsEmpty());

    WriteFile("x/y/z/f.txt");
    VFolder x(Path("x/"));
    // Without the recursive argument a folder that has content is refused and stays as it was.
    EXPECT_EQ(x.Delete(), VE_FOLDER_NOT_EMPTY);
    EXPECT_TRUE(x.Exists());
    VRefPtr<VFolder> parent = AdoptRef(deep.RetainParentFolder());
    EXPECT_EQ(S(parent->GetPath().GetPath()), P("x/y/"));
    ASSERT_EQ(x.Delete(true), VE_OK);
    EXPECT_FALSE(x.Exists());
}

TEST_F(FolderTest, DeletingContentsNeverFollowsLinks)
{
    MakeDir("keep");
    WriteFile("keep/precious.txt");
    MakeDir("trash");
    // A recursive delete that walked through this link would erase keep/precious.txt. Only the
    // link itself may go; "x" is the fixture's default content.
    ASSERT_EQ(::symlink(P("keep").c_str(), P("trash/link").c_str()), 0);
    WriteFile("trash/f.txt");
    ASSERT_EQ(VFolder(Path("trash/")).Delete(true), VE_OK);
    EXPECT_EQ(Read(P("keep/precious.txt")), "x");

    // A link named as a folder is not the folder it points to.
    ASSERT_EQ(::symlink(P("keep").c_str(), P("alias").c_str()), 0);
    EXPECT_EQ(VFolder(Path("alias/")).Delete(true), VE_FILE_CANNOT_DELETE);
    EXPECT_EQ(Read(P("keep/precious.txt")), "x");
}

TEST_F(FolderTest, RenameMoveAndContents)
{
    MakeDir("one");
    MakeDir("two");
    WriteFile("one/b.txt");
    WriteFile("one/a.txt");
    WriteFile("one/.hidden");
    MakeDir("one/inner");
    VFolder one(Path("one/"));
    EXPECT_TRUE(one.ContainsFile(VString("a.txt")));
    EXPECT_TRUE(one.ContainsFolder(VString("inner")));
    EXPECT_FALSE(one.ContainsFile(VString("../two")));

    std::vector<VRefPtr<VFile>> files;
    std::vector<VRefPtr<VFolder>> folders;
    ASSERT_EQ(one.GetContents(files, folders, true), VE_OK);
    // Three files were written, b.txt before a.txt, and the true argument leaves out .hidden. Two
    // remain, sorted by name, so a.txt comes first.
    ASSERT_EQ(files.size(), 2u);
    VString name;
    files[0]->GetName(name);
    EXPECT_EQ(S(name), "a.txt");
    ASSERT_EQ(folders.size(), 1u);

    EXPECT_EQ(one.Rename(VString("two")), VE_FILE_ALREADY_EXISTS);
    EXPECT_EQ(one.Move(VFolder(Path("one/inner/"))), VE_INVALID_PARAMETER);   // not into itself
    VFolder* moved = nullptr;
    // The folder moves with its content and keeps its name, becoming two/one/. The rename below
    // then works on the returned object and gives two/uno/.
    ASSERT_EQ(one.Move(VFolder(Path("two/")), &moved), VE_OK);
    VRefPtr<VFolder> inTwo = AdoptRef(moved);
    EXPECT_TRUE(inTwo->ContainsFile(VString("b.txt")));
    VFolder* renamed = nullptr;
    ASSERT_EQ(inTwo->Rename(VString("uno"), &renamed), VE_OK);
    VRefPtr<VFolder> uno = AdoptRef(renamed);
    EXPECT_EQ(S(uno->GetPath().GetPath()), P("two/uno/"));
    EXPECT_TRUE(uno->Exists());
}

}  // namespace
}  // namespace ovak
