// The Resources folder model over a real folder tree under a temporary
// folder (hidden files, "thumbs.db", a "Cache" folder, symbolic links):
// what the tree lists, the names it refuses, the copies (8142-byte blocks,
// their progress and stop, into itself, links not followed), a remote
// client whose server refuses, the existence test and the folder signal.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "design/resourcefolder/VResourceFolderModel.h"
#include "opening/V8ZDatabase_application.h"
#include "platform/core/VFile.h"
#include "platform/core/VProgressIndicator.h"
#include "platform/core/VValueBag.h"
#include "platform/ipc/VTask.h"

namespace ovak {
namespace {

namespace fs = std::filesystem;

// Creates missing parent folders, so a test can name a deep path at once, and replaces a file that
// is already there. The bytes run through 23 values from the seed and start over: with 'a', byte 0
// is 'a', byte 22 is 'w' and byte 23 is 'a' again.
void WriteBytes(const fs::path& inPath, size_t inSize, char inSeed = 'a')
{
    fs::create_directories(inPath.parent_path());
    std::ofstream out(inPath, std::ios::binary);
    for (size_t i = 0; i < inSize; ++i)
        out.put(char(inSeed + i % 23));
}

// A file that cannot be opened reads as an empty string, not as a failure.
std::string ReadBytes(const fs::path& inPath)
{
    std::ifstream in(inPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Names come in the order the model holds them. Tests compare the whole vector, so an entry that
// should have been hidden fails them as surely as a missing one.
std::vector<std::string> FileNames(const VResourceFolderItem* inItem)
{
    std::vector<std::string> names;
    for (const VResourceFileItem& f : inItem->fFiles)
        names.push_back(f.fName.ToStdString());
    return names;
}

// Direct subfolders only; deeper levels are reached through FindFolderByPath.
std::vector<std::string> FolderNames(const VResourceFolderItem* inItem)
{
    std::vector<std::string> names;
    for (const auto& c : inItem->fChildren)
        names.push_back(c->fName.ToStdString());
    return names;
}

// The developer presses Stop as soon as a copy begins.
class StoppedProgress : public VProgressIndicator {
protected:
    // The request is raised from the hook that opens the session, so it is already pending when
    // the copy gets to its data. The previous value is of no interest here.
    void DoBeginSession(int) override { (void)ExchangeStopRequest(1); }
};

// Counts instead of searching, because a second copy of the same file must not add a second item
// with the same name.
size_t CountName(const VResourceFolderItem* inItem, const char* inName)
{
    const std::vector<std::string> names = FileNames(inItem);
    return size_t(std::count(names.begin(), names.end(), inName));
}

// Each test gets its own folder tree and host. Tests arrange the disk first and then call Model(),
// since the tree is a snapshot of what lay there at that moment.
class ResourcesFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The result decides whether TearDown shuts the task manager down: only a fixture whose
        // own Init returned true calls DeInit.
        fOwnTasks = VTaskMgr::Init();
        // Must be a writable array: mkdtemp puts the real name in place of the X characters.
        char pattern[] = "/tmp/ovak-resourcesXXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        fDir = pattern;
        fRes = fDir / "Resources";
        WriteBytes(fRes / "logo.png", 100);
        WriteBytes(fRes / ".DS_Store", 10);
        // Mixed case on purpose, to show that the name is matched without regard to case.
        WriteBytes(fRes / "Thumbs.DB", 10);
        WriteBytes(fRes / "Cache" / "c.bin", 10);
        // The same folder name as above, one level down. Only the top one is hidden, so this pair
        // tells a rule on position from a rule on name alone.
        WriteBytes(fRes / "pages" / "Cache" / "kept.txt", 5);
        WriteBytes(fRes / "pages" / "index.html", 20);
        WriteBytes(fRes / ".git" / "HEAD", 5);
        WriteBytes(fDir / "outside" / "secret.txt", 7);
        // The link sits inside Resources but leads out of it; listing and path checks must not
        // reach secret.txt through it.
        fs::create_directory_symlink(fDir / "outside", fRes / "linked");
        // No structure file is given, so the host cannot derive a Resources folder; the model is
        // handed fRes directly instead.
        fHost = AdoptRef(new V8ZDatabase_application(nullptr, nullptr, false, false));
    }
    void TearDown() override
    {
        std::error_code ec;
        // The error_code form does not throw, so the rest of the clean-up still runs when a file
        // cannot be removed.
        fs::remove_all(fDir, ec);
        // The host is released before the task manager may be shut down below.
        fHost = nullptr;
        // Refused operations leave errors in the current context; they must not carry over into
        // the next test.
        VErrorContext::Current().Clear();
        if (fOwnTasks)
            EXPECT_TRUE(VTaskMgr::DeInit(5000));
    }
    // The model gets a plain pointer to the host. Tests keep the model in a local variable, so it
    // is gone before TearDown releases the host. Later changes made directly on disk are not in
    // the tree until a rebuild.
    std::unique_ptr<VResourceFolderModel> Model()
    {
        auto model = std::make_unique<VResourceFolderModel>(fHost.Get(), fRes);
        model->BuildFolderTree();
        return model;
    }

    fs::path fDir, fRes;
    VRefPtr<V8ZDatabase_application> fHost;
    bool fOwnTasks = false;
};

}   // namespace

TEST_F(ResourcesFolder, TheTreeListsWhatTheDeveloperManages)
{
    auto model = Model();
    const VResourceFolderItem* root = model->GetRoot();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->fName.ToStdString(), "Resources");
    // Hidden files, "thumbs.db" in any case, the top "Cache" folder and
    // linked folders are not shown; a deeper "Cache" is.
    EXPECT_EQ(FileNames(root), std::vector<std::string>{"logo.png"});
    EXPECT_EQ(FolderNames(root), std::vector<std::string>{"pages"});
    // Paths are relative to the root, without the name "Resources" itself.
    const VResourceFolderItem* pages = model->FindFolderByPath("pages");
    ASSERT_NE(pages, nullptr);
    EXPECT_EQ(FileNames(pages), std::vector<std::string>{"index.html"});
    EXPECT_EQ(FolderNames(pages), std::vector<std::string>{"Cache"});
    EXPECT_EQ(root->fFiles[0].fSize, 100u);
    // The file holds only letters, so the description can come from its name but not from its
    // content.
    EXPECT_EQ(root->fFiles[0].fDesc.ToStdString(), "PNG picture");
    EXPECT_TRUE(root->fFiles[0].fThumbDirty);
    // Item references only grow.
    const int32_t before = root->fFiles[0].fRef;
    // The reference was copied out beforehand, and the root is fetched anew afterwards rather than
    // through the old pointer.
    model->Rebuild();
    EXPECT_GT(model->GetRoot()->fFiles[0].fRef, before);
    // The first BuildFolderTree in Model() does not count as a rebuild.
    EXPECT_EQ(model->GetRebuildCount(), 1);
}

TEST_F(ResourcesFolder, NamesThatLeaveTheirFolderAreRefusedAndNothingChanges)
{
    auto model = Model();
    VResourceFolderItem* root = model->GetRoot();
    VResourceFolderItem* pages = model->FindFolderByPath("pages");
    const std::u16string nul = u"a";
    VString withNul(nul.c_str());
    // The null character is appended by itself, because a C string literal would end there and
    // give just "a".
    withNul.AppendUniChar(0);
    withNul += "b";
    // Covers both kinds of slash, ".." alone, in a path and within a plain name such as "x..y", an
    // embedded null and the empty name.
    const VString bad[] = {VString("a/b"),  VString("..\\up"), VString(".."), VString("../../outside"),
                           VString("x..y"), withNul,           VString("")};
    for (const VString& name : bad) {
        SCOPED_TRACE(name.ToStdString());
        EXPECT_EQ(model->_NewFolder(root, name), VE_RESOURCES_BAD_NAME);
        EXPECT_EQ(model->_RenameFolder(pages, name), VE_RESOURCES_BAD_NAME);
        EXPECT_EQ(model->_RenameFile(root, VString("logo.png"), name), VE_RESOURCES_BAD_NAME);
        // Cleared on each round, so that errors do not pile up over the 21 refusals.
        VErrorContext::Current().Clear();
    }
    EXPECT_TRUE(fs::exists(fRes / "pages" / "index.html"));
    EXPECT_TRUE(fs::exists(fRes / "logo.png"));
    EXPECT_FALSE(fs::exists(fDir / "up"));
    EXPECT_EQ(FolderNames(root), std::vector<std::string>{"pages"});
    // The error context was emptied in the loop, so this value is one the model keeps itself.
    EXPECT_EQ(model->GetLastShownError(), VE_RESOURCES_BAD_NAME);

    // Good names work and keep the tree in step.
    ASSERT_EQ(model->_NewFolder(root, VString("images")), VE_OK);
    EXPECT_TRUE(fs::is_directory(fRes / "images"));
    ASSERT_EQ(model->_RenameFolder(pages, VString("site")), VE_OK);
    EXPECT_TRUE(fs::exists(fRes / "site" / "index.html"));
    // Renaming a folder must also correct the stored paths of the folders below it; otherwise
    // Cache would still point into "pages".
    EXPECT_EQ(model->FindFolderByPath("site/Cache")->fPath, fRes / "site" / "Cache");
    ASSERT_EQ(model->_RenameFile(root, VString("logo.png"), VString("brand.png")), VE_OK);
    EXPECT_EQ(FileNames(root), std::vector<std::string>{"brand.png"});
    // The folder is not empty: it holds index.html and Cache/kept.txt, so the delete has to go
    // through the levels. The pages pointer is not used after this.
    ASSERT_EQ(model->_DeleteFolder(model->FindFolderByPath("site")), VE_OK);
    EXPECT_FALSE(fs::exists(fRes / "site"));
    EXPECT_TRUE(fs::exists(fDir / "outside" / "secret.txt"));
}

TEST_F(ResourcesFolder, CopiesComeInBlocksWithProgressAndNeverIntoThemselves)
{
    auto model = Model();
    VResourceFolderItem* root = model->GetRoot();
    // A file of a few blocks and a remainder.
    const size_t size = kResourceCopyBlockSize * 3 + 17;
    // With 8142-byte blocks this is 24426 + 17 = 24443 bytes: three full blocks and a short last
    // one, so a copy that drops or pads the remainder fails the comparison.
    WriteBytes(fDir / "in" / "big.bin", size);
    ::chmod((fDir / "in" / "big.bin").c_str(), 0640);
    VRefPtr<VProgressIndicator> progress = AdoptRef(new VProgressIndicator);
    ASSERT_EQ(model->_CopyFileOrFolder(fDir / "in" / "big.bin", root, progress.Get()), VE_OK);
    EXPECT_EQ(ReadBytes(fRes / "big.bin"), ReadBytes(fDir / "in" / "big.bin"));
    struct stat st {};
    ASSERT_EQ(::stat((fRes / "big.bin").c_str(), &st), 0);
    // The copy takes over the permissions of its source. The mask removes the file type bits,
    // which st_mode also carries.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(CountName(root, "big.bin"), 1);
    // Copying again updates the same item.
    WriteBytes(fDir / "in" / "big.bin", 10, 'z');
    ASSERT_EQ(model->_CopyFileOrFolder(fDir / "in" / "big.bin", root, nullptr), VE_OK);
    EXPECT_EQ(CountName(root, "big.bin"), 1);
    // The item was appended after logo.png, hence back(). Its size must drop from 24443 to 10,
    // which shows that the tree was refreshed along with the disk.
    EXPECT_EQ(root->fFiles.back().fSize, 10u);

    // A file onto its own folder, a folder into itself or its subfolder:
    // nothing, no error.
    ASSERT_EQ(model->_CopyFileOrFolder(fRes / "logo.png", root, nullptr), VE_OK);
    // Copying "pages" into itself would create pages/pages, and a walk over the source could then
    // meet its own output.
    VResourceFolderItem* pages = model->FindFolderByPath("pages");
    ASSERT_EQ(model->_CopyFileOrFolder(fRes / "pages", pages, nullptr), VE_OK);
    ASSERT_EQ(model->_CopyFileOrFolder(fRes / "pages", model->FindFolderByPath("pages/Cache"), nullptr), VE_OK);
    EXPECT_FALSE(fs::exists(fRes / "pages" / "pages"));
    EXPECT_FALSE(fs::exists(fRes / "pages" / "Cache" / "pages"));
    // A path that names nothing.
    EXPECT_EQ(model->_CopyFileOrFolder(fDir / "nothing", root, nullptr), VE_RESOURCES_NOT_FOUND);

    // A folder copy skips links, hidden files and "thumbs.db".
    WriteBytes(fDir / "kit" / "a.css", 3);
    WriteBytes(fDir / "kit" / "deep" / "b.js", 4);
    WriteBytes(fDir / "kit" / "thumbs.db", 4);
    // One link to a file and one to a folder, as following either would bring outside content into
    // Resources.
    fs::create_symlink(fDir / "outside" / "secret.txt", fDir / "kit" / "secret.txt");
    fs::create_directory_symlink(fDir / "outside", fDir / "kit" / "out");
    ASSERT_EQ(model->_CopyFileOrFolder(fDir / "kit", root, nullptr), VE_OK);
    EXPECT_TRUE(fs::exists(fRes / "kit" / "deep" / "b.js"));
    EXPECT_FALSE(fs::exists(fRes / "kit" / "thumbs.db"));
    EXPECT_FALSE(fs::exists(fRes / "kit" / "secret.txt"));
    EXPECT_FALSE(fs::exists(fRes / "kit" / "out"));
    EXPECT_EQ(FileNames(model->FindFolderByPath("kit")), std::vector<std::string>{"a.css"});
}

TEST_F(ResourcesFolder, AStoppedCopyLeavesNoHalfFile)
{
    auto model = Model();
    WriteBytes(fDir / "in" / "big.bin", kResourceCopyBlockSize * 4);
    VRefPtr<VProgressIndicator> progress = AdoptRef(new StoppedProgress);
    EXPECT_EQ(model->_CopyFileOrFolder(fDir / "in" / "big.bin", model->GetRoot(), progress.Get()),
              VE_RESOURCES_STOPPED);
    EXPECT_FALSE(fs::exists(fRes / "big.bin"));
    // The tree must agree with the disk: no item may remain for a file that was never finished.
    EXPECT_FALSE(model->_FileExist(model->GetRoot(), VString("big.bin")));
    // Looks for leftovers under a temporary name too, not just under the final one.
    for (const auto& entry : fs::directory_iterator(fRes))
        EXPECT_EQ(entry.path().filename().string().find(".partial"), std::string::npos);
}

TEST_F(ResourcesFolder, DeletingStopsAtTheFirstFileThatCannotGo)
{
    WriteBytes(fRes / "one.txt", 1);
    WriteBytes(fRes / "two.txt", 1);
    WriteBytes(fRes / "three.txt", 1);
    auto model = Model();
    VResourceFolderItem* root = model->GetRoot();
    // Removed after the tree was built, so the model still lists it and its delete fails in the
    // middle of the batch.
    fs::remove(fRes / "two.txt");   // listed, but gone from the disk
    // The result is true although the second delete failed, so it does not say that every file
    // went. The failure shows in GetLastShownError, and three.txt stays both on disk and in the
    // tree.
    EXPECT_TRUE(
        model->_DeleteFiles({{root, VString("one.txt")}, {root, VString("two.txt")}, {root, VString("three.txt")}}));
    EXPECT_FALSE(fs::exists(fRes / "one.txt"));
    EXPECT_TRUE(fs::exists(fRes / "three.txt"));
    EXPECT_TRUE(model->_FileExist(root, VString("three.txt")));
    EXPECT_NE(model->GetLastShownError(), VE_OK);
}

TEST_F(ResourcesFolder, ARemoteChangeTheServerRefusesIsNotMadeLocally)
{
    // A remote client whose server cannot be reached refuses every change.
    fHost->SetRemote(true);
    // The host is made remote before the model is built on it.
    auto model = Model();
    ASSERT_TRUE(model->IsRemote());
    VResourceFolderItem* root = model->GetRoot();
    VResourceFolderItem* pages = model->FindFolderByPath("pages");
    // Only "not VE_OK" is checked here, as the refusal's exact code does not matter to the rule:
    // no agreement from the server, no change on disk or in the tree.
    EXPECT_NE(model->_NewFolder(root, VString("images")), VE_OK);
    EXPECT_NE(model->_RenameFolder(pages, VString("site")), VE_OK);
    EXPECT_NE(model->_DeleteFile(root, VString("logo.png"), false), VE_OK);
    WriteBytes(fDir / "in" / "new.png", 10);
    EXPECT_NE(model->_CopyFileOrFolder(fDir / "in" / "new.png", root, nullptr), VE_OK);
    EXPECT_FALSE(fs::exists(fRes / "images"));
    EXPECT_FALSE(fs::exists(fRes / "new.png"));
    EXPECT_TRUE(fs::exists(fRes / "pages"));
    EXPECT_TRUE(fs::exists(fRes / "logo.png"));
    EXPECT_EQ(FolderNames(root), std::vector<std::string>{"pages"});
    EXPECT_EQ(FileNames(root), std::vector<std::string>{"logo.png"});
    EXPECT_NE(model->GetLastShownError(), VE_OK);

    // Another client's change arrives as "res_folder_updated": the page rebuilds.
    model->ConnectFolderSignal();
    VRefPtr<VValueBag> bag = AdoptRef(new VValueBag);
    (void)fHost->GetSignalMail(VString("res_folder_updated"))->Trigger(fHost.Get(), bag);
    (void)VTask::ExecuteMessages();
    // Messages have to be run before the count is read. Exactly 1 also shows that the refused
    // changes above caused no rebuild.
    EXPECT_EQ(model->GetRebuildCount(), 1);
    model->DisconnectFolderSignal();
    (void)fHost->GetSignalMail(VString("res_folder_updated"))->Trigger(fHost.Get(), bag);
    (void)VTask::ExecuteMessages();
    // The same signal after disconnecting leaves the count where it was.
    EXPECT_EQ(model->GetRebuildCount(), 1);
}

TEST_F(ResourcesFolder, ExistenceAndCopiesByRelativePath)
{
    WriteBytes(fDir / "in" / "pic.png", 30);
    // The last path names the target file itself, relative to the folder given first.
    EXPECT_EQ(_LocPutOneFile(fRes, fDir / "in" / "pic.png", "pages/pic.png", nullptr), VE_OK);
    EXPECT_EQ(ReadBytes(fRes / "pages" / "pic.png"), ReadBytes(fDir / "in" / "pic.png"));
    // A missing source gives VE_RESOURCES_FILE_MISSING here, whereas _CopyFileOrFolder answers
    // VE_RESOURCES_NOT_FOUND.
    EXPECT_EQ(_LocPutOneFile(fRes, fDir / "in" / "none.png", "pages/none.png", nullptr), VE_RESOURCES_FILE_MISSING);
    // An existing folder as target is refused, neither replaced nor filled.
    EXPECT_EQ(_LocPutOneFile(fRes, fDir / "in" / "pic.png", "pages", nullptr), VE_RESOURCES_IS_FOLDER);
    // Without a Resources folder of its own the host has none to look in.
    EXPECT_EQ(ResourceFolder_FileExist(fHost.Get(), VString("pages")), VE_RESOURCES_NO_FOLDER);

    // A database whose structure lies beside the folder: the paths are
    // relative to its Resources folder, ":" or "/" apart, and stay inside it.
    VRefPtr<VFile> structure = AdoptRef(new VFile(VFilePath(VString((fDir / "base.8ZB").c_str()))));
    // The test never writes base.8ZB; its path alone places the host beside fRes.
    VRefPtr<V8ZDatabase_application> host =
        AdoptRef(new V8ZDatabase_application(structure.Get(), nullptr, false, false));
    struct Case {
        const char* fPath;
        VError fResult;
    } cases[] = {
        {"pages", VE_RESOURCES_IS_FOLDER},
        {"pages:index.html", VE_OK},
        {"pages/index.html", VE_OK},
        {"missing.png", VE_RESOURCES_FILE_MISSING},
        {"../outside/secret.txt", VE_RESOURCES_OUTSIDE},
        {"linked:secret.txt", VE_RESOURCES_OUTSIDE},   // through a link that leaves the folder
    };
    // "linked:secret.txt" has no ".." and looks as if it stays inside, so the check must resolve
    // links and not just read the text of the path.
    for (const Case& c : cases)
        EXPECT_EQ(ResourceFolder_FileExist(host.Get(), VString(c.fPath)), c.fResult) << c.fPath;
    // "images" does not exist yet; the copy creates it.
    ASSERT_EQ(CopyFileToResourceFolder(host.Get(), VString((fDir / "in" / "pic.png").c_str()), VString("images"), false,
                                       nullptr),
              VE_OK);
    EXPECT_EQ(ReadBytes(fRes / "images" / "pic.png"), ReadBytes(fDir / "in" / "pic.png"));
    // Into its own folder: nothing; out of the folder: refused.
    EXPECT_EQ(CopyFileToResourceFolder(host.Get(), VString((fRes / "logo.png").c_str()), VString(""), false, nullptr),
              VE_OK);
    EXPECT_NE(CopyFileToResourceFolder(host.Get(), VString((fDir / "in" / "pic.png").c_str()), VString("../.."), false,
                                       nullptr),
              VE_OK);
    // From Resources, "../.." is the parent of the temporary folder, so a copy that escaped would
    // appear there.
    EXPECT_FALSE(fs::exists(fDir.parent_path() / "pic.png"));
    VErrorContext::Current().Clear();
}

}   // namespace ovak
