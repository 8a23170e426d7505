// The file and folder iterators: end states, counts, order, option bits and
// the counts they hold on the folder and the current object.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files_fixture.h"
#include "toolbox/detail/VFSObjectIterator.h"

namespace ovak {
namespace {

using testing::S;

class IteratorTest : public testing::TempFolderTest {
protected:
    // Walks from the first object to the end and gives paths relative to the root, so nested
    // entries show where they came from. Folder paths keep their closing slash, as in "a/".
    template <class Iterator>
    std::vector<std::string> Names(const VFolder* inFolder, uint32_t inOptions)
    {
        std::vector<std::string> out;
        for (Iterator it(inFolder, inOptions); it.IsValid(); ++it) {
            VString rel;
            (void)it->GetPath().GetRelativePath(fRoot, rel);
            out.push_back(S(rel));
        }
        return out;
    }
};

TEST_F(IteratorTest, EmptyFolderAndNullFolderAreAtTheirEndAtOnce)
{
    VRefPtr<VFolder> root = AdoptRef(new VFolder(fRoot));
    VFileIterator files(root, FI_Default);
    EXPECT_EQ(files.Current(), nullptr);
    EXPECT_EQ(files.GetCount(), 0);
    // Stepping on from the end changes nothing, and the count stays 0.
    files.Next();
    EXPECT_EQ(files.GetCount(), 0);
    VFolderIterator folders(root, FI_Default);
    EXPECT_FALSE(folders.IsValid());
    VFileIterator none(nullptr, FI_Default);
    EXPECT_FALSE(none.IsValid());
    EXPECT_EQ(none.GetCount(), 0);
    // One count is held by root, one by files and one by folders. The iterator built on a null
    // folder holds none.
    EXPECT_EQ(root->GetRefCount(), 3);   // ours and one per iterator on it
}

TEST_F(IteratorTest, ThreeFilesOneByOneThenTheEndStays)
{
    // The files are made out of order so that the sorted result below comes from the iterator and
    // not from the order of creation. The folder must not show up among them.
    WriteFile("c.txt");
    WriteFile("a.txt");
    WriteFile("b.txt");
    MakeDir("folder");
    VRefPtr<VFolder> root = AdoptRef(new VFolder(fRoot));
    VFileIterator it(root, FI_Default);
    std::vector<std::string> seen;
    while (it.IsValid()) {
        VString name;
        it->GetName(name);
        seen.push_back(S(name));
        // The count includes the current object, so it is 1 on the first file and stays at 3 once
        // the end is reached.
        EXPECT_EQ(it.GetCount(), int32_t(seen.size()));
        it.Next();
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"a.txt", "b.txt", "c.txt"}));
    EXPECT_EQ(it.Current(), nullptr);
    EXPECT_EQ(it.GetCount(), 3);
    it.Next();
    it.Next();
    EXPECT_EQ(it.Current(), nullptr);
    EXPECT_EQ(it.GetCount(), 3);
}

TEST_F(IteratorTest, DestroyingMidwayReleasesWhatItHolds)
{
    WriteFile("a.txt");
    WriteFile("b.txt");
    VRefPtr<VFolder> root = AdoptRef(new VFolder(fRoot));
    // Declared outside the block so that the file outlives the iterator and its count can still be
    // read afterwards.
    VRefPtr<VFile> held;
    {
        VFileIterator it(root, FI_Default);
        held = it.Current();
        // One count belongs to held and one to the iterator, and likewise for root. When the block
        // ends, the iterator gives up both of its counts, which leaves 1 each.
        EXPECT_EQ(held->GetRefCount(), 2);
        EXPECT_EQ(root->GetRefCount(), 2);
    }
    EXPECT_EQ(held->GetRefCount(), 1);
    EXPECT_EQ(root->GetRefCount(), 1);
}

TEST_F(IteratorTest, OptionBits)
{
    WriteFile("b.txt");
    WriteFile(".hidden");
    MakeDir("a");
    WriteFile("a/inner.txt");
    MakeDir("a/deep");
    WriteFile("a/deep/z.txt");
    MakeDir(".git");
    WriteFile(".git/config");
    MakeDir("elsewhere");
    WriteFile("elsewhere/e.txt");
    // If the iterators entered links, the recursive lists below would also contain link/e.txt. The
    // link itself still counts as a folder.
    ASSERT_EQ(::symlink(P("elsewhere").c_str(), P("link").c_str()), 0);
    VRefPtr<VFolder> root = AdoptRef(new VFolder(fRoot));

    using List = std::vector<std::string>;
    // The default looks at the top level only and includes hidden names.
    EXPECT_EQ(Names<VFileIterator>(root, FI_Default), (List{".hidden", "b.txt"}));
    EXPECT_EQ(Names<VFileIterator>(root, FI_VisibleOnly), (List{"b.txt"}));
    // The file iterator never leaves out files, the folder iterator never folders.
    EXPECT_EQ(Names<VFileIterator>(root, FI_NoFiles | FI_VisibleOnly), (List{"b.txt"}));
    EXPECT_EQ(Names<VFolderIterator>(root, FI_NoFolders | FI_VisibleOnly), (List{"a/", "elsewhere/", "link/"}));
    EXPECT_EQ(Names<VFileIterator>(root, FI_Recursive | FI_VisibleOnly),
              (List{"a/deep/z.txt", "a/inner.txt", "b.txt", "elsewhere/e.txt"}));   // links are not entered
    EXPECT_EQ(Names<VFolderIterator>(root, FI_Recursive | FI_VisibleOnly),
              (List{"a/", "a/deep/", "elsewhere/", "link/"}));
    // Without FI_VisibleOnly the hidden .git/ joins the list. A folder comes before its own
    // subfolders, so a/ precedes a/deep/.
    EXPECT_EQ(Names<VFolderIterator>(root, FI_Recursive), (List{".git/", "a/", "a/deep/", "elsewhere/", "link/"}));
}

}  // namespace
}  // namespace ovak
